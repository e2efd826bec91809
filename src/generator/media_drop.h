#pragma once

#include "media/media_properties.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class QMimeData;
class QThread;
class QWidget;

namespace relquill {

// Takes media files and folders dropped onto a window and reads them with MediaInfo on a thread of
// its own, so the window never waits for a slow disk. Readings run one after the other; only the
// latest drop is answered.
class MediaDrop : public QObject {
    Q_OBJECT
public:
    explicit MediaDrop(QObject* parent = nullptr);
    // Stops the reading under way (it ends at its next chunk) and waits for the thread.
    ~MediaDrop() override;

    // Takes drops on `root` and on every widget inside it at this moment (edit boxes would otherwise
    // take a dropped file as text).
    void watch(QWidget* root);
    // Starts reading a file or folder, as a drop of it does.
    void read(const QString& path);
    // The reading under way (if any) is not answered: its window no longer wants it.
    void forget() { ++m_ticket; }
    // The file or folder dropped last.
    const QString& lastPath() const { return m_lastPath; }

    // The local file or folder a drag carries (the first one); "" for anything else.
    static QString droppedPath(const QMimeData* mime);

signals:
    // A file or folder came to be read (by a drop or by read()).
    void dropped(const QString& path);
    // A reading started; `name` is the dropped file or folder's own name.
    void started(const QString& name);
    // The latest reading ended, with properties or with the reason why not.
    void finished(const relquill::MediaReading& reading);
    // A file or folder the window would take is being dragged over it (true), or no longer is: it left
    // or was dropped (false).
    void hovering(bool over);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<QThread> m_thread;
    QObject* m_worker; // lives on m_thread; runs the readings
    std::atomic<unsigned long long> m_ticket{0};
    std::atomic<bool> m_stopping{false};
    QString m_lastPath;
};

} // namespace relquill
