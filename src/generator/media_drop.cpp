#include "generator/media_drop.h"

#include "core/file_io.h"
#include "media/mediainfo_reader.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QThread>
#include <QUrl>
#include <QWidget>

namespace relquill {

MediaDrop::MediaDrop(QObject* parent)
    : QObject(parent)
    , m_thread(std::make_unique<QThread>())
    , m_worker(new QObject) {
    m_thread->setObjectName(QStringLiteral("MediaInfo"));
    m_worker->moveToThread(m_thread.get());
    connect(m_thread.get(), &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start(QThread::LowPriority);
}

MediaDrop::~MediaDrop() {
    m_stopping = true;
    m_thread->quit();
    m_thread->wait();
}

void MediaDrop::watch(QWidget* root) {
    root->setAcceptDrops(true);
    root->installEventFilter(this);
    for (QWidget* child : root->findChildren<QWidget*>())
        child->installEventFilter(this);
}

QString MediaDrop::droppedPath(const QMimeData* mime) {
    if (!mime || !mime->hasUrls())
        return {};
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return {};
}

void MediaDrop::read(const QString& path) {
    emit dropped(path);
    const unsigned long long ticket = ++m_ticket;
    m_lastPath = path;
    emit started(QFileInfo(path).fileName().isEmpty() ? QFileInfo(QFileInfo(path).path()).fileName()
                                                      : QFileInfo(path).fileName());
    const std::filesystem::path file = pathFromUtf8(path.toStdString());
    QMetaObject::invokeMethod(
        m_worker,
        [this, ticket, file] {
            if (ticket != m_ticket || m_stopping) // a later drop came first: skip this one
                return;
            MediaReading reading = readMedia(file, &m_stopping);
            QMetaObject::invokeMethod(
                this,
                [this, ticket, reading = std::move(reading)] {
                    if (ticket == m_ticket)
                        emit finished(reading);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

bool MediaDrop::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (droppedPath(drag->mimeData()).isEmpty())
            break;
        drag->acceptProposedAction();
        if (event->type() == QEvent::DragEnter)
            emit hovering(true);
        return true;
    }
    case QEvent::DragLeave:
        emit hovering(false);
        break;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = droppedPath(drop->mimeData());
        if (path.isEmpty())
            break;
        emit hovering(false);
        drop->acceptProposedAction();
        read(path);
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace relquill
