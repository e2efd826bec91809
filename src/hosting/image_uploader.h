#pragma once

#include "hosting/custom_uploader.h"
#include "platform/job.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace relquill {

class ReplyReaders;
struct ReplyTexts;
struct UploadReply;

// One picture's upload: the addresses the host gave, or why not.
struct UploadedPicture {
    QString file;
    QString url;       // http(s), safe to put into BBCode; empty on failure
    QString thumbnail; // empty when the host gives none
    QString error;     // the cause, with the host's own message when it refused
};

// Uploads pictures to an image host through a custom uploader file: a few at a time, TLS verified,
// redirects (to the same origin only), the reply's size and each upload's time bounded, progress as
// the bytes go. The request's headers may hold the member's key: nothing here logs them, puts them
// into a message or sends them to another origin. The replies are read off the window thread
// (runThenCallback; an uploader file's patterns may take a while), which a stop ends at its next step.
class ImageUploader : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kLargestReply = 1 << 20;
    static constexpr qint64 kLargestPicture = 64 << 20;
    static constexpr int kMostRedirects = 5;

    explicit ImageUploader(QNetworkAccessManager& network, QObject* parent = nullptr);
    ~ImageUploader() override;

    // How long a request may go without a byte moving before it fails (default 60 s).
    void setTimeout(int milliseconds) { m_timeout = milliseconds; }
    // How long one upload may take in all, reply included (default 5 min).
    void setTotalTimeout(int milliseconds) { m_totalTimeout = milliseconds; }
    // What reads the replies' XML and patterns (Qt's readers unless given); called off the window thread,
    // a few replies at once.
    void setReplyReaders(std::shared_ptr<const ReplyReaders> readers);
    void setMostAtOnce(int uploads) { m_mostAtOnce = std::max(1, uploads); }

    bool running() const { return !m_pictures.isEmpty() && m_done < m_pictures.size(); }
    // Starts uploading `files`; false (nothing starts) while a run is under way or when there is none.
    bool upload(const CustomUploader& uploader, const QStringList& files);
    // Stops every upload under way; the run ends with `finished`, each picture not done "отменено".
    void cancel();

signals:
    void progressed(qint64 sent, qint64 total);
    // Every picture of the run, in the order given.
    void finished(const QList<relquill::UploadedPicture>& pictures);

private:
    void startNext();
    void send(int index);
    void received(QNetworkReply* reply, int index);
    void readReply(int index, int status, UploadReply reply);
    void replyRead(int run, int index, int status, const std::string& body, const ReplyTexts& texts);
    void settle(int index, const QString& url, const QString& thumbnail, const QString& error);
    void reportProgress();

    QNetworkAccessManager& m_network;
    CustomUploader m_uploader;
    QList<UploadedPicture> m_pictures;
    QList<qint64> m_sent;
    QList<qint64> m_sizes;
    int m_next = 0;
    int m_done = 0;
    int m_timeout = 60000;
    int m_totalTimeout = 300000;
    int m_mostAtOnce = 3;
    std::map<QNetworkReply*, QString> m_aborted; // replies stopped here, with the reason
    QSet<QNetworkReply*> m_replies;
    QSet<int> m_reading; // pictures whose reply is being read
    int m_run = 0;
    CancelToken m_stop; // of the run under way: its readings look at it
    std::shared_ptr<const ReplyReaders> m_readers;
};

} // namespace relquill

Q_DECLARE_METATYPE(relquill::UploadedPicture)
