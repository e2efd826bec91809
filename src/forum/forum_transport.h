#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QHostInfo>
#include <QList>
#include <QObject>
#include <QSslError>
#include <QSslSocket>
#include <QTimer>

#include <memory>

namespace relquill {

class NamedValues;

// Sends one request at a time to the forum over a kept-alive connection and reports what came back
// within a fixed collection window. Host and port are read from the named values `host` and `port`
// (`https_port` when `https` is on) at every connect; construction sets them to the built-in forum
// host and ports.
//
// Nothing here waits: the host look-up, the connect and the TLS handshake run in the background, and
// a request asked for meanwhile goes out, in order and unchanged, once the connection is made. Over
// HTTPS not a byte of a request leaves before the forum's certificate has been verified.
//
// Replies are not interpreted: every block that arrived since the last send, each followed by CR LF.
// The buffer survives a report, so bytes arriving after a window has ended open a new window whose
// report again holds everything since the request.
class ForumTransport : public QObject {
    Q_OBJECT
public:
    static constexpr int kCollectionWindowMs = 1000;
    // How long a connection may take to be made (look-up, connect, handshake) before it is given up.
    static constexpr int kConnectWaitMs = 5000;
    // More than any forum page; a peer that keeps sending cannot exhaust memory.
    static constexpr qsizetype kMaxBufferBytes = qsizetype(64) * 1024 * 1024;

    // Why the last request got no answer.
    enum class Failure {
        None,
        Refused,  // no such host, connection refused, network unreachable
        NoAnswer, // the connection was not made in time, or nothing came back
        Insecure  // the encrypted connection failed; secureConnectionFailed said why
    };

    explicit ForumTransport(NamedValues& values, QObject* parent = nullptr);
    ~ForumTransport() override;

    // `request` holds the bytes as they go on the wire.
    void send(const QByteArray& request);
    // Ends the connection, or the making of it; requests not yet sent are dropped.
    void close();
    // 1 while a connection is open (over HTTPS: verified and encrypted), else 0.
    int connected() const;
    bool connecting() const { return m_phase == Phase::LookingUp || m_phase == Phase::Connecting; }
    Failure lastFailure() const { return m_failure; }
    // Over HTTPS, why the `cafile` of config.ini adds nothing to the trusted certificates (empty when
    // it is fine or not named); such a file is then left out.
    QString trustFileProblem() const;

    bool collecting() const { return m_window.isActive(); }
    // The end of the collection window; public so tests can end a window at once.
    void endCollectionWindow();
    // The end of the connect wait; public so tests need not wait for it.
    void giveUpConnecting();

signals:
    void reply(const QByteArray& text);
    // The forum could not be reached safely over HTTPS; nothing was sent and no reply follows.
    void secureConnectionFailed(const QString& reason);

private:
    enum class Phase { Idle, LookingUp, Connecting, Open };

    QSslSocket& socket();
    void connectToForum();
    void hostFound(const QHostInfo& info);
    void startConnect(const QHostAddress& address);
    void opened();
    void connectFailed(QAbstractSocket::SocketError error);
    void peerClosed();
    void stopConnecting();
    void takeArrivedBytes();
    void openWindow();

    NamedValues& m_values;
    std::unique_ptr<QSslSocket> m_socket; // see socket()
    QTimer m_window;
    QTimer m_connectWait;
    Phase m_phase = Phase::Idle;
    bool m_secure = false;
    bool m_tcpUp = false; // the TCP connection stands and the handshake runs
    int m_lookupId = -1;
    QString m_peerName;
    quint16 m_peerPort = 0;
    QList<QSslError> m_sslErrors;
    QByteArrayList m_waiting; // asked for while the connection is being made
    QByteArrayList m_items;
    qsizetype m_bufferBytes = 0;
    Failure m_failure = Failure::None;
};

} // namespace relquill
