/*
 * Sends a batch of pictures to an image host and turns each reply into an address or a reason for
 * failure. upload() resets the run, and startNext() fills the free slots with send(). An answered
 * request passes through received(), readReply(), which reads it off the window thread, and
 * replyRead(), and ends in settle(). Each picture must be settled once, because the count of
 * settled pictures is what ends the run. Code that stops a reply puts the reason into m_aborted
 * before calling abort(), since received() looks there first.
 */
#include "hosting/image_uploader.h"

#include "hosting/qt_reply_readers.h"
#include "hosting/reply_syntax.h"
#include "hosting/upload_request.h"

#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace relquill {

namespace {

QString cancelledText() {
    return QStringLiteral("отменено");
}

// The cause of a failure without an answer from the host.
QString transportError(QNetworkReply* reply, int timeout) {
    // These messages name the host alone and not the full address, whose query may carry the
    // uploader's parameters.
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return QStringLiteral("хост недоступен (%1)").arg(reply->url().host());
    case QNetworkReply::TimeoutError:
    // Aborts made by this class never get here, because received() finds their reason in m_aborted
    // first.
    case QNetworkReply::OperationCanceledError: // the transfer timeout ends a reply this way
        return QStringLiteral("хост не ответил за %1 с (%2)").arg(timeout / 1000.0).arg(reply->url().host());
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("хост не прошёл проверку TLS (%1)").arg(reply->url().host());
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("больше %1 перенаправлений").arg(ImageUploader::kMostRedirects);
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("перенаправление с https на http");
    default:
        return QStringLiteral("загрузка не удалась (%1)").arg(reply->url().host());
    }
}

} // namespace

// The network manager is held by reference, so it must outlive the uploader.
ImageUploader::ImageUploader(QNetworkAccessManager& network, QObject* parent)
    : QObject(parent)
    , m_network(network)
    , m_readers(std::make_shared<QtReplyReaders>()) {}

ImageUploader::~ImageUploader() {
    m_stop.cancel(); // a reading under way ends at its next step; nothing waits for it
    const QSet<QNetworkReply*> replies = m_replies;
    m_replies.clear();
    for (QNetworkReply* reply : replies) {
        // abort() emits finished at once, so the connections go first; otherwise received() would
        // settle pictures and start new uploads in an object being destroyed.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

// Each reading holds its own shared pointer, so a change here leaves readings under way with the
// readers they began with.
void ImageUploader::setReplyReaders(std::shared_ptr<const ReplyReaders> readers) {
    m_readers = std::move(readers);
}

bool ImageUploader::upload(const CustomUploader& uploader, const QStringList& files) {
    if (running() || files.isEmpty())
        return false;
    // Readings left from a cancelled run carry the old number, and replyRead() drops them by it.
    ++m_run;
    // A cancelled run leaves its token set, and a reading that finds it set returns without
    // reading, so the new run needs a fresh one.
    m_stop = CancelToken();
    m_reading.clear();
    m_uploader = uploader;
    m_pictures.clear();
    for (const QString& file : files)
        m_pictures.append(UploadedPicture{file, {}, {}, {}});
    m_sent = QList<qint64>(files.size(), 0);
    m_sizes = QList<qint64>(files.size(), 0);
    m_next = 0;
    m_done = 0;
    // When no file yields a request, finished is emitted in here, before upload() returns.
    startNext();
    return true;
}

void ImageUploader::cancel() {
    if (!running())
        return;
    m_stop.cancel(); // the readings under way end at their next step; their results are not waited for
    // The set is emptied before the pictures are settled, so a result already on its way finds no
    // entry in replyRead() and cannot settle its picture a second time.
    const QSet<int> reading = m_reading;
    m_reading.clear();
    for (const int index : reading)
        settle(index, {}, {}, cancelledText());
    // The waiting pictures are used up before any abort: received() calls startNext(), which would
    // otherwise send the next file in the middle of the cancelling.
    while (m_next < m_pictures.size())
        settle(m_next++, {}, {}, cancelledText());
    // A copy, because abort() runs received(), which removes the reply from m_replies.
    const QSet<QNetworkReply*> replies = m_replies;
    for (QNetworkReply* reply : replies) {
        // emplace keeps an entry that is already there, so the first reason for stopping a reply
        // stands.
        m_aborted.emplace(reply, cancelledText());
        reply->abort();
    }
}

// Slots count network replies, not replies being read. With five files and a limit of three, 0, 1
// and 2 go out, and 3 follows as soon as one of them has been received. A file settled inside
// send() takes no slot, and the loop moves on to the next.
void ImageUploader::startNext() {
    while (m_next < m_pictures.size() && m_replies.size() < m_mostAtOnce)
        send(m_next++);
}

void ImageUploader::send(int index) {
    UploadRequest built = buildUploadRequest(m_uploader, m_pictures[index].file, this);
    if (!built.error.isEmpty()) {
        settle(index, {}, {}, built.error);
        return;
    }
    built.request.setTransferTimeout(m_timeout);
    m_sizes[index] = built.size;
    // POST and PUT go as such: Qt follows a redirect of theirs (307, 308) but not of a custom verb's.
    const QByteArray method = QByteArray::fromStdString(m_uploader.method);
    QNetworkReply* reply = nullptr;
    if (method == "POST")
        reply = built.form ? m_network.post(built.request, built.form)
                           : m_network.post(built.request, built.body);
    else if (method == "PUT")
        reply =
            built.form ? m_network.put(built.request, built.form) : m_network.put(built.request, built.body);
    else
        reply = built.form ? m_network.sendCustomRequest(built.request, method, built.form)
                           : m_network.sendCustomRequest(built.request, method, built.body);
    // Qt reads the form while sending, so it has to live as long as the reply; as its child it is
    // deleted together with it.
    if (built.form)
        built.form->setParent(reply);
    m_replies.insert(reply);
    connect(reply, &QNetworkReply::uploadProgress, this, [this, index](qint64 sent, qint64) {
        // Capped so that the sum cannot pass the total: 1200 bytes reported against a size of 1000
        // count as 1000.
        m_sent[index] = std::min(sent, m_sizes[index]);
        reportProgress();
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
        // An announced length over the limit stops the reply before its body has come in; an
        // unknown length is -1 and passes, leaving the received count to decide.
        if ((received > kLargestReply || total > kLargestReply) && !m_aborted.contains(reply)) {
            m_aborted.emplace(reply, QStringLiteral("ответ хоста длиннее %1 КиБ").arg(kLargestReply / 1024));
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, index] { received(reply, index); });
    // The uploader's headers and the picture go again only where they were meant to go.
    connect(
        reply, &QNetworkReply::redirected, this, [this, reply, origin = built.request.url()](const QUrl& to) {
            // The comparison is with the address first requested, not the previous hop, so a chain
            // of redirects cannot drift away step by step.
            if (sameOrigin(origin, to)) {
                emit reply->redirectAllowed();
            } else if (!m_aborted.contains(reply)) {
                m_aborted.emplace(reply, QStringLiteral("хост перенаправил загрузку на другой адрес (%1): "
                                                        "не отправлено")
                                             .arg(to.host()));
                reply->abort();
            }
        });
    // The idle limit does not end a reply that trickles; this does.
    auto* limit = new QTimer(reply);
    limit->setSingleShot(true);
    limit->start(m_totalTimeout);
    connect(limit, &QTimer::timeout, this, [this, reply] {
        if (!m_aborted.contains(reply)) {
            m_aborted.emplace(reply, QStringLiteral("загрузка не уложилась в %1 с (%2)")
                                         .arg(m_totalTimeout / 1000.0)
                                         .arg(reply->url().host()));
            reply->abort();
        }
    });
    reportProgress();
}

void ImageUploader::received(QNetworkReply* reply, int index) {
    // Removed first, so that startNext() below sees the slot as free.
    m_replies.remove(reply);
    reply->deleteLater();
    const auto aborted = m_aborted.find(reply);
    if (aborted != m_aborted.end()) {
        const QString reason = aborted->second;
        // The key is a pointer, and a later reply may be allocated at the same address, so a stale
        // entry would be taken for its reason.
        m_aborted.erase(aborted);
        settle(index, {}, {}, reason);
        startNext();
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // No status means no HTTP answer came. An answer such as 404 goes on to be read, as its body
    // may hold the host's message.
    if (status == 0) {
        settle(index, {}, {}, transportError(reply, m_timeout));
        startNext();
        return;
    }
    UploadReply answer;
    answer.body = reply->read(kLargestReply).toStdString();
    answer.finalUrl = reply->url().toString().toStdString();
    answer.fileName = QFileInfo(m_pictures[index].file).fileName().toStdString();
    for (const auto& [name, value] : reply->rawHeaderPairs())
        answer.headers.emplace_back(name.toStdString(), value.toStdString());
    readReply(index, status, std::move(answer));
    startNext();
}

void ImageUploader::readReply(int index, int status, UploadReply reply) {
    m_reading.insert(index);
    struct Read {
        ReplyTexts texts;
        std::string body; // the start of the reply, for a message
    };
    runThenCallback(
        [stop = m_stop, readers = m_readers, uploader = m_uploader,
         reply = std::move(reply)](const JobControl&) {
            Read read;
            read.texts.stopped = stop.cancelled();
            if (!read.texts.stopped)
                read.texts = readReplyTexts(uploader, reply, *readers, stop.flag());
            read.body = plainLine(reply.body, 200);
            return read;
        },
        this,
        [this, run = m_run, index, status](const Read& read) {
            if (!read.texts.stopped)
                replyRead(run, index, status, read.body, read.texts);
        });
}

void ImageUploader::replyRead(int run, int index, int status, const std::string& body,
                              const ReplyTexts& texts) {
    // The run is compared first: an old result with the same index must not remove the new run's
    // entry from m_reading.
    if (run != m_run || !m_reading.remove(index))
        return; // stopped meanwhile: the picture is settled already
    if (status >= 300) {
        const std::string& said = texts.message.empty() ? body : texts.message;
        settle(index, {}, {},
               QStringLiteral("хост отказал (HTTP %1)").arg(status) +
                   (said.empty() ? QString() : QStringLiteral(": ") + QString::fromStdString(said)));
    } else if (texts.url.empty()) {
        settle(index, {}, {},
               texts.message.empty()
                   ? QStringLiteral("хост не дал адреса картинки: ") + QString::fromStdString(body)
                   : QStringLiteral("хост отказал: ") + QString::fromStdString(texts.message));
    } else {
        settle(index, QString::fromStdString(texts.url), QString::fromStdString(texts.thumbnail), {});
    }
}

void ImageUploader::settle(int index, const QString& url, const QString& thumbnail, const QString& error) {
    UploadedPicture& picture = m_pictures[index];
    picture.url = url;
    picture.thumbnail = thumbnail;
    picture.error = error;
    // A failed picture counts as fully sent too, so the last progress of a run has sent equal to
    // total.
    m_sent[index] = m_sizes[index];
    ++m_done;
    reportProgress();
    if (m_done == m_pictures.size())
        emit finished(m_pictures);
}

// A picture's size is 0 until send() has built its request, so the total grows during a run: with
// sizes 300 and 500 known and a third file waiting, it is 800.
void ImageUploader::reportProgress() {
    qint64 sent = 0;
    qint64 total = 0;
    for (int i = 0; i < m_sent.size(); ++i) {
        sent += m_sent[i];
        total += m_sizes[i];
    }
    emit progressed(sent, total);
}

} // namespace relquill
