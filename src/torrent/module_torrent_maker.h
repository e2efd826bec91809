#pragma once

#include "platform/module_loader.h"
#include "torrent/torrent_module.h"

#include <QStringList>

namespace relquill {

// The torrent module as the window uses it: loaded with the first torrent (see WorkModule).
class ModuleTorrentMaker : public WorkModule<TorrentModule> {
public:
    // `moduleFiles` empty: where the program's modules lie (ModuleOf).
    explicit ModuleTorrentMaker(QStringList moduleFiles = {})
        : WorkModule("no torrents", "торренты недоступны", std::move(moduleFiles)) {}

    // Loads the module if it is not yet and makes the torrent, blocking the calling thread; without the
    // module, an error that says so and why.
    MadeTorrent make(const TorrentContent& content, const TorrentOptions& options,
                     const TorrentProgress& progress = {}, const std::atomic<bool>* cancelled = nullptr) {
        return load().run(&TorrentModule::make, content, options, progress, cancelled);
    }
};

} // namespace relquill
