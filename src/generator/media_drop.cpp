/*
 * Turns drags and drops on the watched widgets into media readings that run one at a time.
 * eventFilter accepts the drop, read gives it a new ticket and cancels the running job, and
 * readNext starts the waiting path once no job runs. The job's callback emits its result only if
 * its ticket is still the latest, then calls readNext for whatever came meanwhile.
 */
#include "generator/media_drop.h"

#include "core/file_io.h"
#include "media/mediainfo_reader.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace relquill {

MediaDrop::MediaDrop(QObject* parent)
    : QObject(parent) {}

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
    ++m_ticket;
    m_lastPath = path;
    // A path ending in a slash has no file name: for "/a/film/" the inner path() gives "/a/film",
    // so the name told is "film".
    emit started(QFileInfo(path).fileName().isEmpty() ? QFileInfo(QFileInfo(path).path()).fileName()
                                                      : QFileInfo(path).fileName());
    m_reading.cancel(); // a later drop came: the one under way is not wanted
    // A single slot: a third drop overwrites a second one still waiting.
    m_next = path;
    readNext();
}

void MediaDrop::forget() {
    // A result already on its way then finds its ticket outdated, even where the cancel comes too
    // late.
    ++m_ticket;
    m_reading.cancel();
    m_next.reset();
}

void MediaDrop::readNext() {
    if (m_reading.running() || !m_next)
        return;
    const std::filesystem::path file = pathFromUtf8(m_next->toStdString());
    m_next.reset();
    m_reading = runThenCallback(
        [file](const JobControl& control) { return readMedia(file, control.cancelFlag()); }, this,
        [this, ticket = m_ticket](const MediaReading& reading) {
            // With drops A (ticket 1) and B (ticket 2), A's callback compares 1 with 2 and emits
            // nothing, yet still goes on to B.
            if (ticket == m_ticket)
                emit finished(reading);
            readNext();
        });
}

bool MediaDrop::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // A drag without a local file goes on to the widget's own handling, so text can still be
        // dragged into an edit box.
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
