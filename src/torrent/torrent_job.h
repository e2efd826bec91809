#pragma once

#include "torrent/piece_size.h"
#include "torrent/torrent_content.h"
#include "torrent/torrent_maker.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class QThread;

namespace relquill {

class ModuleTorrentMaker;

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

// One torrent made on a thread of its own: the walk of the folder and the hashing, so the window never
// waits for the disk. Progress comes about ten times a second; the result once, on this object's
// thread. One at a time.
class TorrentJob : public QObject {
    Q_OBJECT
public:
    // `maker` must have been loaded (ModuleTorrentMaker::load) and outlive the job.
    explicit TorrentJob(ModuleTorrentMaker& maker, QObject* parent = nullptr);
    // Stops a making under way (at its next read) and waits for it; no result comes then.
    ~TorrentJob() override;

    // False when one is under way already.
    bool start(TorrentJobRequest request);
    // The making stops at its next read and reports itself cancelled.
    void cancel();
    bool isRunning() const { return m_thread != nullptr; }

signals:
    void progressed(quint64 done, quint64 total);
    void finished(const relquill::TorrentJobResult& result);

private:
    void finish(TorrentJobResult result);

    ModuleTorrentMaker& m_maker;
    std::unique_ptr<QThread> m_thread;
    std::shared_ptr<std::atomic<bool>> m_cancel;
};

} // namespace relquill
