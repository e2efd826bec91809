#pragma once

#include "platform/job.h"
#include "torrent/torrent_job.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

namespace relquill {

class FileDialogs;
class MessageBoxes;
class NamedValues;
class ReleaseForm;
class TorrentBar;
class TorrentSupport;

// The Release form's "торрент…": makes the torrent of the file or folder last dropped on the form (or
// of a folder the member picks) on a worker thread, saves NAME.torrent beside the release file (asking
// where while the release has no file), and fills the fields that have a Torrent= template. An
// existing .torrent is replaced only when the member says so; a failure names the file and the
// reason, leaves no .torrent behind and the form as it was.
class FormTorrent : public QObject {
    Q_OBJECT
public:
    FormTorrent(ReleaseForm& form, NamedValues& values, FileDialogs& dialogs, MessageBoxes& boxes,
                TorrentBar& bar);
    ~FormTorrent() override;

    // The announce address and the torrent module; without it the button says torrents are not there.
    void setSupport(TorrentSupport* support);
    // The file or folder the member dropped on the form last.
    void setDropped(const QString& path);

    // "торрент…": of `content` when the member chose it, else of the drop (or a folder the member
    // picks). The announce address is settled first, then where the torrent goes.
    void make(const QString& content = {});
    // The bar's "остановить", and a form that closes: nothing is written or filled, even when the
    // torrent is already made and its result on its way; a question still to come is not asked.
    void cancel();
    bool isMaking() const { return m_job.running(); }

signals:
    // A line for the form's status bar.
    void status(const QString& text);

private:
    struct Pending {
        QString content; // the file or folder
        QString output;  // NAME.torrent
    };
    QString contentPath();
    QString outputPath(const QString& content);
    void withAnnounce(const Pending& pending);
    void withOutput(Pending pending, const QString& announce);
    void start(const Pending& pending, const QString& announce);
    void finish(const TorrentJobResult& result);
    void fail(const QString& reason);

    ReleaseForm& m_form;
    NamedValues& m_values;
    FileDialogs& m_dialogs;
    MessageBoxes& m_boxes;
    TorrentBar& m_bar;
    QPointer<TorrentSupport> m_support;
    QString m_dropped;
    Job m_job; // a form that goes cancels its making and waits for nothing
    Pending m_making;
    int m_run = 0; // counts "торрент…" and its cancels: an answer for an older run is dropped
    std::unique_ptr<Pending> m_awaitingAnnounce; // the member is typing the address in the settings
};

} // namespace relquill
