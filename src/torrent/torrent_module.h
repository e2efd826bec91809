#pragma once

#include "torrent/torrent_maker.h"

#include <QtPlugin>

namespace relquill {

// What the torrent module (a plugin loaded with the first torrent, so that libtorrent costs nothing
// until then) offers the program: makeTorrent, called off the window thread.
class TorrentModule {
public:
    static constexpr char kModuleName[] = "relquill-torrent";
    virtual ~TorrentModule() = default;
    virtual MadeTorrent make(const TorrentContent& content, const TorrentOptions& options,
                             const TorrentProgress& progress, const std::atomic<bool>* cancelled) = 0;
};

} // namespace relquill

#define RELQUILL_TORRENT_MODULE_IID "org.relquill.TorrentModule/1"
Q_DECLARE_INTERFACE(relquill::TorrentModule, RELQUILL_TORRENT_MODULE_IID)
