#include "torrent/torrent_job.h"

#include "core/file_io.h"
#include "torrent/module_torrent_maker.h"

#include <QThread>

namespace relquill {

TorrentJob::TorrentJob(ModuleTorrentMaker& maker, QObject* parent)
    : QObject(parent)
    , m_maker(maker) {}

TorrentJob::~TorrentJob() {
    if (m_thread) {
        *m_cancel = true;
        m_thread->wait();
    }
}

bool TorrentJob::start(TorrentJobRequest request) {
    if (m_thread)
        return false;
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    m_thread.reset(QThread::create([this, request = std::move(request), cancel = m_cancel] {
        TorrentJobResult result;
        result.content = findTorrentContent(pathFromUtf8(request.path.toStdString()), request.leaveOut);
        if (result.content.error.empty() && !*cancel) {
            TorrentOptions options = request.options;
            if (!options.pieceSize)
                options.pieceSize = choosePieceSize(result.content.totalSize, request.limits);
            result.made = m_maker.make(
                result.content, options,
                [this](std::uint64_t done, std::uint64_t total) {
                    QMetaObject::invokeMethod(
                        this, [this, done, total] { emit progressed(done, total); }, Qt::QueuedConnection);
                },
                cancel.get());
        }
        if (*cancel && result.error().empty())
            result.made.cancelled = true;
        QMetaObject::invokeMethod(
            this, [this, result = std::move(result)]() mutable { finish(std::move(result)); },
            Qt::QueuedConnection);
    }));
    m_thread->setObjectName(QStringLiteral("torrent"));
    m_thread->start(QThread::LowPriority);
    return true;
}

void TorrentJob::cancel() {
    if (m_cancel)
        *m_cancel = true;
}

void TorrentJob::finish(TorrentJobResult result) {
    m_thread->wait();
    m_thread.reset();
    emit finished(result);
}

} // namespace relquill
