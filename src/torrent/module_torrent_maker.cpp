/*
 * Passes a torrent request on to the loaded module and hands back its result unchanged.
 */
#include "torrent/module_torrent_maker.h"

namespace relquill {

ModuleTorrentMaker::ModuleTorrentMaker(QStringList moduleFiles)
    : m_module(std::move(moduleFiles)) {}

bool ModuleTorrentMaker::load() {
    return m_module.moduleOrWarnOnce("no torrents") != nullptr;
}

MadeTorrent ModuleTorrentMaker::make(const TorrentContent& content, const TorrentOptions& options,
                                     const TorrentProgress& progress, const std::atomic<bool>* cancelled) {
    if (TorrentModule* module = m_module.moduleOrWarnOnce("no torrents"))
        return module->make(content, options, progress, cancelled);
    // Without the module the caller still gets a MadeTorrent, with cause Unavailable and the
    // loader's own text as detail, so it handles this like other failures.
    MadeTorrent failed;
    failed.error.cause = TorrentFailure::Cause::Unavailable;
    failed.error.detail = m_module.error().toStdString();
    return failed;
}

} // namespace relquill
