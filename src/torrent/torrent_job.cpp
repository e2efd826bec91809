/*
 * Takes one torrent from a path to its finished bytes: the walk comes first, since the piece size
 * depends on its total, and the module runs only if the walk gave no error and nobody cancelled.
 */
#include "torrent/torrent_job.h"

#include "core/file_io.h"
#include "platform/job.h"

namespace relquill {

TorrentJobResult makeTorrentJob(const TorrentJobRequest& request, const LoadedModule<TorrentModule>& module,
                                const JobControl& control) {
    TorrentJobResult result;
    result.content = findTorrentContent(pathFromUtf8(request.path.toStdString()), request.leaveOut);
    if (result.content.error.empty() && !control.cancelled()) {
        TorrentOptions options = request.options;
        if (!options.pieceSize)
            options.pieceSize = choosePieceSize(result.content.totalSize, request.limits);
        result.made = module.run(&TorrentModule::make, result.content, options, control.progressFunction(),
                                 control.cancelFlag());
    }
    // Covers a cancel during the walk, when `made` is still untouched; an error already found
    // takes precedence.
    if (control.cancelled() && result.error().empty())
        result.made.cancelled = true;
    return result;
}

} // namespace relquill
