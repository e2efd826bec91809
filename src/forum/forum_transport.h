#pragma once

#include "forum/forum_transport_framing.h"
#include "platform/host_lookup.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QObject>
#include <QSslError>
#include <QSslSocket>
#include <QTimer>

#include <memory>

namespace relquill {

class NamedValues;

// Sends requests to the forum over a kept-alive connection and reports the answer to the latest one.
// Host and port are read from the named values `host` and `port` (`https_port` when `https` is on) at
// every connect; construction sets them to the built-in forum host and ports.
//
// Nothing here waits: the host look-up, the connect and the TLS handshake run in the background, and
// a request asked for meanwhile goes out, in order and unchanged, once the connection is made. Over
// HTTPS not a byte of a request leaves before the forum's certificate has been verified.
//
// An answer is reported, exactly as its bytes came, as soon as its HTTP framing shows it complete
// (Content-Length, the last chunk, or the forum closing the connection). One still incomplete
// kAnswerWaitMs after its request was written is reported as it stands, and the connection is ended,
// so its late rest cannot pass for the answer to the next request. A GET written on a kept-alive
// connection that the forum closes before a byte of any answer came (it timed the connection out as
// idle just as the GET went out) is sent once more on a fresh connection; any other request, a POST
// above all, is never sent twice. A request sent before the answer
// to the previous one has come supersedes it: that answer is read past and never reported. Every
// `send` ends in exactly one `reply` (empty when nothing came) or one `secureConnectionFailed`, unless
// a later `send` or `close` comes first.
class ForumTransport : public QObject {
    Q_OBJECT
public:
    // How long an answer may take to complete, from the moment its request was written.
    static constexpr int kAnswerWaitMs = 15000;
    // How long a connection may take to be made (look-up, connect, handshake) before it is given up.
    static constexpr int kConnectWaitMs = 15000;
    // More than any forum page; a peer that keeps sending cannot exhaust memory.
    static constexpr qsizetype kMaxBufferBytes = qsizetype(64) * 1024 * 1024;

    // Why the last request got no answer.
    enum class Failure {
        None,
        Refused,  // no such host, connection refused, network unreachable
        NoAnswer, // the connection was not made in time, or nothing came back
        Insecure, // the encrypted connection failed; secureConnectionFailed said why
        NotTls    // the forum does not speak TLS at all; secureConnectionFailed said so
    };

    explicit ForumTransport(NamedValues& values, QObject* parent = nullptr);
    ~ForumTransport() override;

    // `request` holds the bytes as they go on the wire.
    void send(const QByteArray& request);
    // Ends the connection, or the making of it; requests not yet sent are dropped and no answer to an
    // earlier request is reported.
    void close();
    // 1 while a connection is open (over HTTPS: verified and encrypted), else 0.
    int connected() const;
    bool connecting() const { return m_phase == Phase::LookingUp || m_phase == Phase::Connecting; }
    Failure lastFailure() const { return m_failure; }
    // Over HTTPS, why the `cafile` of config.ini adds nothing to the trusted certificates (empty when
    // it is fine or not named); such a file is then left out.
    QString trustFileProblem() const;

    // A request was sent (or is waiting for the connection) whose answer has not been reported yet.
    bool awaitingAnswer() const { return m_outstanding > 0; }
    // The end of the wait for an incomplete answer; public so tests need not wait for it.
    void giveUpWaiting();
    // The end of the connect wait; public so tests need not wait for it.
    void giveUpConnecting();
    // Tests put in a resolver that never answers.
    void setResolver(HostLookup::Resolver resolver) { m_resolver = std::move(resolver); }

signals:
    // The answer to the latest request, its bytes as they came: head, empty line and body.
    void reply(const QByteArray& text);
    // The forum could not be reached safely over HTTPS; nothing was sent and no reply follows.
    void secureConnectionFailed(const QString& reason);

private:
    enum class Phase { Idle, LookingUp, Connecting, Open };

    QSslSocket& socket();
    void connectToForum();
    void hostFound(const QList<QHostAddress>& addresses);
    void abandonLookup();
    void startConnect(const QHostAddress& address);
    void opened();
    void connectFailed(QAbstractSocket::SocketError error);
    void peerClosed();
    void stopConnecting();
    void takeArrivedBytes();
    void readAnswers();
    void writeRequest(const QByteArray& request);
    // Reports `answer` to the latest request from the event loop, unless a send or close comes first.
    void report(const QByteArray& answer);
    void reportNothing(Failure failure);
    void tellInsecure(Failure failure, const QString& reason);

    NamedValues& m_values;
    std::unique_ptr<QSslSocket> m_socket; // see socket()
    QTimer m_answerWait;
    QTimer m_connectWait;
    Phase m_phase = Phase::Idle;
    bool m_secure = false;
    bool m_tcpUp = false;              // the TCP connection stands and the handshake runs
    std::unique_ptr<QObject> m_lookup; // the context of the look-up under way; gone, it is abandoned
    HostLookup::Resolver m_resolver = HostLookup::systemResolver();
    QString m_peerName;
    quint16 m_peerPort = 0;
    QList<QSslError> m_sslErrors;
    QByteArrayList m_waiting; // asked for while the connection is being made
    QByteArray m_resendable;  // the latest request, a GET written on a kept-alive connection
    int m_outstanding = 0;    // requests on this connection whose answers have not been read yet
    quint64 m_serial = 0;     // moves on with every send and close: an older report is not delivered
    QByteArray m_received;    // answers not read to their end yet
    ReplyFraming m_framing;   // of the first answer in m_received
    Failure m_failure = Failure::None;
};

} // namespace relquill
