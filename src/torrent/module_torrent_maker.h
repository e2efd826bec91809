#pragma once

#include "platform/module_loader.h"
#include "torrent/torrent_module.h"

#include <QString>
#include <QStringList>

namespace relquill {

// Makes torrents through the torrent module, loaded with the first one. Blocking like makeTorrent: the
// window calls it on a worker thread.
class ModuleTorrentMaker {
public:
    // `moduleFiles` empty: where the program's modules lie (ModuleOf).
    explicit ModuleTorrentMaker(QStringList moduleFiles = {});

    // Loads the module now, on the calling thread (the window's: make() may then run on a worker);
    // false, with the reason in error(), when there is none.
    bool load();
    QString error() const { return m_module.error(); }

    // The torrent; without the module, an error that says so and why.
    MadeTorrent make(const TorrentContent& content, const TorrentOptions& options,
                     const TorrentProgress& progress = {}, const std::atomic<bool>* cancelled = nullptr);

private:
    ModuleOf<TorrentModule> m_module;
};

} // namespace relquill
