#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>

#include <functional>
#include <optional>

class QTcpSocket;

namespace relquill::test {

// Accepts connections as plain TCP, or, once given a certificate and key, as TLS: every connection
// then handshakes first, and what it reads and writes is the same protocol inside.
class TlsCapableServer : public QTcpServer {
    Q_OBJECT
public:
    using QTcpServer::QTcpServer;
    void setTls(const QSslCertificate& certificate, const QSslKey& key);
    bool isTls() const { return !m_certificate.isNull(); }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
};

// A small forum on 127.0.0.1 that speaks just enough HTTP/1.1 for the program's log-in sequence and
// polling: the log-in page with its hidden "sid" field, the log-in check answered with the session-id
// redirect, the index and the "portal.php?" page with the member's figures (UTF-8). Switches make it
// misbehave the ways a real server can.
class TestForum : public QObject {
    Q_OBJECT
public:
    enum class Fault {
        None,
        TwoParts,       // every answer in two parts, head and page, 300 ms apart
        Slow,           // every answer after 3 s
        ByteByByte,     // every answer a byte at a time, 3 ms apart
        Silent,         // requests are read, never answered
        CloseMidReply,  // half an answer, then the connection is closed
        Huge,           // the portal page padded to 4 MB
        BadBytes,       // the portal page holds bytes that are not UTF-8 and a zero byte
        NoMarkers,      // the portal page holds none of the figures' markers
        ExpiredSession, // the portal page is the guest page, whatever session id comes
        Garbage         // every request is answered with bytes that are no HTTP at all
    };

    // How an answer shows where it ends.
    enum class Framing {
        Length,  // Content-Length
        Chunked, // Transfer-Encoding: chunked, in pieces of 1000 bytes
        Close    // no length: the connection is closed after the answer (without a fault only)
    };

    struct Request {
        QByteArray bytes;   // exactly as received: head, empty line and body
        int connection = 0; // which connection carried it, counted from 1
        QByteArray method;
        QByteArray target;
        QByteArray body;
    };

    explicit TestForum(QObject* parent = nullptr);
    ~TestForum() override;

    // Listens on 127.0.0.1; port 0 picks a free one.
    bool listen(quint16 port = 0);
    // Speaks TLS with this certificate and key from the next connection on.
    void setTls(const QSslCertificate& certificate, const QSslKey& key) { m_server.setTls(certificate, key); }
    quint16 port() const;

    // The host written into the redirect; the program only accepts its own forum host there.
    void setHostName(const QString& host) { m_hostName = host; }
    void setCredentials(const QString& user, const QString& password);
    void setFault(Fault fault) { m_fault = fault; }
    void setFraming(Framing framing) { m_framing = framing; }
    void setTwoFormIds(bool two) { m_twoFormIds = two; }
    void setFigures(const QString& uploaded, const QString& downloaded, const QString& ratio);
    void setMessages(int newCount, int unreadCount);
    void setMemberName(const QString& name) { m_memberName = name; }
    // Leaves the upload figure out of the portal page.
    void setUploadShown(bool shown) { m_uploadShown = shown; }
    // Serves `content` as the page for every request whose method and target start with
    // `requestLinePrefix` (e.g. "GET /ucp.php"), in place of the forum's own: a hostile forum.
    void setPageFor(const QByteArray& requestLinePrefix, const QByteArray& content) {
        m_pagesFor[requestLinePrefix] = content;
    }

    // Answers every request whose request line starts with `requestLinePrefix` with what `responder`
    // gives (a whole HTTP answer): another part of the forum served on the same connection.
    void setResponderFor(const QByteArray& requestLinePrefix,
                         std::function<QByteArray(const Request&)> responder) {
        m_responders[requestLinePrefix] = std::move(responder);
    }

    QString formId() const { return m_formId; }
    QString secondFormId() const { return m_formId + QStringLiteral("b"); }
    QString sessionId() const { return m_sessionId; }

    const QList<Request>& requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    int connectionCount() const { return m_connectionCount; }
    // Closes every open connection from the server's side, as an idle timeout would.
    void closeConnections();

    // The pages as the forum serves them, for tests that feed replies directly.
    QByteArray logInPage() const;
    QByteArray portalPage() const;
    // A 200 answer with keep-alive around a page.
    static QByteArray httpResponse(const QByteArray& body);
    // The same framed as setFraming says.
    QByteArray framedResponse(const QByteArray& body) const;

signals:
    void requestReceived(const QByteArray& requestLine);

private:
    void accept();
    void readFrom(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Request& request);
    QByteArray pageFor(const Request& request) const;
    QByteArray logInResult(const QByteArray& body) const;
    void deliver(QTcpSocket* socket, const QByteArray& response);

    TlsCapableServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
    QHash<QTcpSocket*, int> m_connectionIds;
    QList<Request> m_requests;
    int m_connectionCount = 0;
    QString m_hostName = QStringLiteral("127.0.0.1");
    QString m_user = QStringLiteral("member");
    QString m_password = QStringLiteral("secret");
    QString m_formId = QStringLiteral("f0rm1d");
    QString m_sessionId = QStringLiteral("5e5510n1d");
    QString m_memberName = QStringLiteral("member");
    QString m_uploaded = QStringLiteral("12.5 GB");
    QString m_downloaded = QStringLiteral("3.1 GB");
    QString m_ratio = QStringLiteral("4.032");
    int m_newMessages = 0;
    int m_unreadMessages = 0;
    bool m_uploadShown = true;
    bool m_twoFormIds = false;
    QHash<QByteArray, QByteArray> m_pagesFor;
    QHash<QByteArray, std::function<QByteArray(const Request&)>> m_responders;
    Fault m_fault = Fault::None;
    Framing m_framing = Framing::Length;
};

} // namespace relquill::test
