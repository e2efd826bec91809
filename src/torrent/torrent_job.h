#pragma once

#include "platform/module_loader.h"
#include "torrent/piece_size.h"
#include "torrent/torrent_content.h"
#include "torrent/torrent_maker.h"
#include "torrent/torrent_module.h"

#include <QString>

#include <string>
#include <vector>

namespace relquill {

class JobControl;

struct TorrentJobRequest {
    QString path;                      // the file or folder to share
    std::vector<std::string> leaveOut; // names never shared
    PieceLimits limits;                // the section's
    TorrentOptions options;            // a piece size of 0 is chosen from the size and the limits
};

struct TorrentJobResult {
    TorrentContent content; // what the torrent holds; its error when there was nothing to share
    MadeTorrent made;       // error() says why not
    TorrentFailure error() const { return content.error.empty() ? made.error : content.error; }
};

// The work of one torrent, run off the window thread (runThenCallback): the walk of the folder and the
// hashing through `module` (loaded on the window thread), so the window never waits for the disk. A
// cancelled job stops at its next read and reports itself cancelled.
TorrentJobResult makeTorrentJob(const TorrentJobRequest& request, const LoadedModule<TorrentModule>& module,
                                const JobControl& control);

} // namespace relquill
