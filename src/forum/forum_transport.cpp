#include "forum/forum_transport.h"

#include "core/named_values.h"
#include "forum/forum_scheme.h"
#include "forum/secure_channel.h"
#include "relquill/build_config.h"

#include <QHostAddress>

#include <utility>

namespace relquill {

ForumTransport::ForumTransport(NamedValues& values, QObject* parent)
    : QObject(parent)
    , m_values(values) {
    m_values.set("host", std::string(build::kForumHost));
    m_values.set("port", build::kForumPort);
    m_values.set("https_port", build::kForumHttpsPort);
    m_answerWait.setSingleShot(true);
    m_answerWait.setInterval(kAnswerWaitMs);
    m_connectWait.setSingleShot(true);
    m_connectWait.setInterval(kConnectWaitMs);
    connect(&m_answerWait, &QTimer::timeout, this, &ForumTransport::giveUpWaiting);
    connect(&m_connectWait, &QTimer::timeout, this, &ForumTransport::giveUpConnecting);
}

ForumTransport::~ForumTransport() {
    // A look-up under way is left behind; its answer goes nowhere.
    m_lookup.reset();
    if (m_socket) {
        // The socket member outlives this body; it must not call back into a half-destroyed transport.
        disconnect(m_socket.get(), nullptr, this, nullptr);
        m_socket->abort();
    }
}

// Made with the first connection: a TLS socket loads the TLS library the moment it is made, which an
// idle program need not carry.
QSslSocket& ForumTransport::socket() {
    if (m_socket)
        return *m_socket;
    m_socket = std::make_unique<QSslSocket>();
    connect(m_socket.get(), &QSslSocket::connected, this, [this] {
        if (m_phase != Phase::Connecting)
            return;
        m_tcpUp = true;
        if (!m_secure)
            opened();
    });
    connect(m_socket.get(), &QSslSocket::encrypted, this, [this] {
        if (m_phase == Phase::Connecting)
            opened();
    });
    // Never ignored: the handshake then fails and the reasons are named from these.
    connect(m_socket.get(), &QSslSocket::sslErrors, this,
            [this](const QList<QSslError>& errors) { m_sslErrors = errors; });
    connect(m_socket.get(), &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (m_phase == Phase::Connecting)
            connectFailed(error);
    });
    connect(m_socket.get(), &QSslSocket::readyRead, this, &ForumTransport::takeArrivedBytes);
    connect(m_socket.get(), &QSslSocket::disconnected, this, &ForumTransport::peerClosed);
    return *m_socket;
}

void ForumTransport::send(const QByteArray& request) {
    ++m_serial;
    m_failure = Failure::None;
    ++m_outstanding;
    if (connected()) {
        // The forum may have closed this kept-alive connection as idle just now; a GET changes nothing
        // there, so it may go again, once, on a fresh connection should nothing come back.
        m_resendable = request.startsWith("GET ") ? request : QByteArray();
        writeRequest(request);
        return;
    }
    m_resendable.clear();
    m_waiting.append(request);
    if (!connecting())
        connectToForum();
}

void ForumTransport::writeRequest(const QByteArray& request) {
    // The socket keeps writing in the background until every byte is out; an error ends it silently.
    // The answer's time runs from here: a slow connect or handshake does not eat into it.
    m_socket->write(request);
    m_answerWait.start();
}

void ForumTransport::connectToForum() {
    m_phase = Phase::Idle;
    if (m_socket)
        m_socket->abort();
    m_sslErrors.clear();
    m_tcpUp = false;
    m_received.clear();
    m_framing = {};
    m_secure = forumUsesHttps(m_values);
    const QString host = QString::fromStdString(m_values.text("host"));
    const long long port = m_values.number(m_secure ? "https_port" : "port");
    if (port < 1 || port > 65535 || host.trimmed().isEmpty()) {
        m_waiting.clear();
        reportNothing(Failure::Refused);
        return;
    }
    m_peerName = host;
    m_peerPort = static_cast<quint16>(port);
    m_connectWait.start();
    QHostAddress address;
    if (address.setAddress(host) && address.protocol() == QAbstractSocket::IPv4Protocol) {
        startConnect(address);
        return;
    }
    m_phase = Phase::LookingUp;
    m_lookup = std::make_unique<QObject>();
    HostLookup::start(
        host, m_lookup.get(), [this](const QList<QHostAddress>& addresses) { hostFound(addresses); },
        m_resolver);
}

void ForumTransport::abandonLookup() {
    // Possibly from inside the look-up's own answer: the context goes from the event loop.
    if (m_lookup)
        m_lookup.release()->deleteLater();
}

void ForumTransport::hostFound(const QList<QHostAddress>& addresses) {
    if (m_phase != Phase::LookingUp)
        return;
    abandonLookup();
    // The resolver's last IPv4 address is the one to use.
    QHostAddress address;
    for (const QHostAddress& candidate : addresses) {
        if (candidate.protocol() == QAbstractSocket::IPv4Protocol)
            address = candidate;
    }
    if (address.isNull()) {
        stopConnecting();
        reportNothing(Failure::Refused);
        return;
    }
    startConnect(address);
}

QString ForumTransport::trustFileProblem() const {
    const QString path = QString::fromStdString(m_values.text("cafile"));
    if (path.isEmpty() || !forumUsesHttps(m_values))
        return {};
    return loadTrustFile(path).problem;
}

void ForumTransport::startConnect(const QHostAddress& address) {
    m_phase = Phase::Connecting;
    if (!m_secure) {
        socket().connectToHost(address, m_peerPort);
        return;
    }
    const QString trustPath = QString::fromStdString(m_values.text("cafile"));
    const TrustFile trust = trustPath.isEmpty() ? TrustFile{} : loadTrustFile(trustPath);
    socket().setSslConfiguration(forumTlsConfiguration(trust.certificates));
    // Connected by address, verified by name: the certificate must be the forum host's.
    m_socket->connectToHostEncrypted(address.toString(), m_peerPort, m_peerName);
}

void ForumTransport::opened() {
    m_connectWait.stop();
    m_phase = Phase::Open;
    const QByteArrayList waiting = std::exchange(m_waiting, {});
    for (const QByteArray& request : waiting)
        writeRequest(request);
}

void ForumTransport::connectFailed(QAbstractSocket::SocketError error) {
    const bool handshake =
        m_secure && (m_tcpUp || !m_sslErrors.isEmpty() || error == QAbstractSocket::SslHandshakeFailedError);
    const QList<QSslError> sslErrors = m_sslErrors;
    const QString detail = m_socket->errorString();
    stopConnecting();
    if (!handshake) {
        reportNothing(Failure::Refused);
        return;
    }
    // A certificate that failed the check is the forum's TLS gone wrong; anything else in the handshake
    // (a plain-HTTP answer to the greeting, a closed connection) is a forum that does not speak TLS.
    if (!sslErrors.isEmpty())
        tellInsecure(Failure::Insecure, verificationFailureReason(sslErrors));
    else if (error == QAbstractSocket::RemoteHostClosedError)
        tellInsecure(Failure::NotTls,
                     QStringLiteral("сервер закрыл соединение, не завершив установку шифрования"));
    else
        tellInsecure(Failure::NotTls, QStringLiteral("сервер не отвечает по протоколу TLS (%1)").arg(detail));
}

void ForumTransport::tellInsecure(Failure failure, const QString& reason) {
    m_failure = failure;
    // Nothing was sent, so there is no reply to wait for.
    m_outstanding = 0;
    const quint64 serial = ++m_serial;
    // Told from the event loop, not from inside the socket's own notification: whoever listens may
    // open a message box or start a new connection.
    QMetaObject::invokeMethod(
        this,
        [this, serial, reason] {
            if (serial == m_serial)
                emit secureConnectionFailed(reason);
        },
        Qt::QueuedConnection);
}

void ForumTransport::giveUpConnecting() {
    if (!connecting())
        return;
    // TCP stood but the handshake never ended: the forum is waiting for a plain request.
    const bool handshakeStalled = m_secure && m_tcpUp;
    stopConnecting();
    if (handshakeStalled)
        tellInsecure(Failure::NotTls, QStringLiteral("сервер не ответил на начало установки шифрования"));
    else
        reportNothing(Failure::NoAnswer);
}

void ForumTransport::stopConnecting() {
    m_phase = Phase::Idle;
    m_connectWait.stop();
    m_answerWait.stop();
    abandonLookup();
    m_waiting.clear();
    m_tcpUp = false;
    m_received.clear();
    m_framing = {};
    if (m_socket)
        m_socket->abort();
}

void ForumTransport::peerClosed() {
    if (m_phase == Phase::Connecting) {
        connectFailed(QAbstractSocket::RemoteHostClosedError);
        return;
    }
    if (m_phase != Phase::Open)
        return;
    // Whatever was still unread when the peer closed belongs to the answer; the close ends it.
    takeArrivedBytes();
    const bool latestUnderway = m_outstanding == 1;
    const QByteArray rest = latestUnderway ? m_received : QByteArray();
    const bool waiting = m_outstanding > 0;
    // Not a byte of any answer came: the connection was closed before the request was read. A GET
    // goes once more on a fresh connection; a POST never does (the forum may have acted on it).
    const QByteArray resend =
        waiting && m_received.isEmpty() ? std::exchange(m_resendable, {}) : QByteArray();
    stopConnecting();
    if (!waiting)
        return;
    if (!resend.isEmpty()) {
        m_outstanding = 1;
        m_waiting.append(resend);
        connectToForum();
        return;
    }
    m_outstanding = 0;
    if (rest.isEmpty())
        reportNothing(Failure::NoAnswer);
    else
        report(rest);
}

void ForumTransport::close() {
    ++m_serial;
    m_outstanding = 0;
    m_resendable.clear();
    stopConnecting();
}

int ForumTransport::connected() const {
    return m_phase == Phase::Open && m_socket && m_socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
}

void ForumTransport::takeArrivedBytes() {
    if (m_phase != Phase::Open || !m_socket || m_socket->bytesAvailable() <= 0)
        return;
    const QByteArray block = m_socket->readAll();
    if (m_outstanding == 0)
        return; // nobody asked: nothing to report it to
    const qsizetype room = kMaxBufferBytes - m_received.size();
    m_received += block.left(qMax<qsizetype>(0, room));
    readAnswers();
    // A peer that keeps sending past any answer's size cannot grow the buffer further.
    if (m_outstanding > 0 && m_received.size() >= kMaxBufferBytes)
        giveUpWaiting();
}

void ForumTransport::readAnswers() {
    while (m_outstanding > 0) {
        const auto length = m_framing.completeLength(
            std::string_view(m_received.constData(), static_cast<std::size_t>(m_received.size())));
        if (!length)
            return;
        const QByteArray answer = m_received.left(static_cast<qsizetype>(*length));
        m_received.remove(0, static_cast<qsizetype>(*length));
        m_framing = {};
        if (--m_outstanding == 0) {
            m_received.clear();
            report(answer);
        }
    }
}

void ForumTransport::giveUpWaiting() {
    if (m_outstanding == 0)
        return;
    const QByteArray asItStands = m_outstanding == 1 ? m_received : QByteArray();
    // What is still to come would be taken for the answer to the next request.
    m_outstanding = 0;
    stopConnecting();
    if (asItStands.isEmpty())
        reportNothing(Failure::NoAnswer);
    else
        report(asItStands);
}

void ForumTransport::reportNothing(Failure failure) {
    m_failure = failure;
    m_outstanding = 0;
    report({});
}

void ForumTransport::report(const QByteArray& answer) {
    m_answerWait.stop();
    if (answer.isEmpty() && m_failure == Failure::None)
        m_failure = Failure::NoAnswer;
    const quint64 serial = m_serial;
    // From the event loop: a listener may open a message box or send the next request.
    QMetaObject::invokeMethod(
        this,
        [this, serial, answer] {
            if (serial == m_serial)
                emit reply(answer);
        },
        Qt::QueuedConnection);
}

} // namespace relquill
