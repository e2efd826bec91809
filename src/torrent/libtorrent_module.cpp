// The torrent module: hashing and writing .torrent files with libtorrent-rasterbar, in a library of its
// own that the program loads with its first torrent.
#include "torrent/torrent_module.h"

#include <QObject>

namespace relquill {

class LibtorrentModule : public QObject, public TorrentModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID RELQUILL_TORRENT_MODULE_IID)
    Q_INTERFACES(relquill::TorrentModule)
public:
    MadeTorrent make(const TorrentContent& content, const TorrentOptions& options,
                     const TorrentProgress& progress, const std::atomic<bool>* cancelled) override {
        return makeTorrent(content, options, progress, cancelled);
    }
};

} // namespace relquill

#include "libtorrent_module.moc"
