#pragma once

#include "media/media_properties.h"
#include "platform/job.h"

#include <QObject>
#include <QString>

#include <optional>

class QMimeData;
class QWidget;

namespace relquill {

// Takes media files and folders dropped onto a window and reads them with MediaInfo off the window
// thread (runThenCallback), so the window never waits for a slow disk. Readings run one after the
// other; only the latest drop is answered, and a reading no one waits for any more stops at its next
// chunk.
class MediaDrop : public QObject {
    Q_OBJECT
public:
    explicit MediaDrop(QObject* parent = nullptr);

    // Takes drops on `root` and on every widget inside it at this moment (edit boxes would otherwise
    // take a dropped file as text).
    void watch(QWidget* root);
    // Starts reading a file or folder, as a drop of it does.
    void read(const QString& path);
    // The reading under way (if any) is not answered: its window no longer wants it.
    void forget();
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
    void readNext();

    Job m_reading;
    std::optional<QString> m_next;   // dropped while another reading ran
    unsigned long long m_ticket = 0; // the latest drop's: only it is answered
    QString m_lastPath;
};

} // namespace relquill
