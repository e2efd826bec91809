#include "forum/forum_transport.h"

#include "core/named_values.h"
#include "forum/forum_scheme.h"
#include "forum/secure_channel.h"
#include "relquill/build_config.h"

#include <QHostAddress>

namespace relquill {

ForumTransport::ForumTransport(NamedValues& values, QObject* parent)
    : QObject(parent)
    , m_values(values) {
    m_values.set("host", std::string(build::kForumHost));
    m_values.set("port", build::kForumPort);
    m_values.set("https_port", build::kForumHttpsPort);
    m_window.setSingleShot(true);
    m_window.setInterval(kCollectionWindowMs);
    m_connectWait.setSingleShot(true);
    m_connectWait.setInterval(kConnectWaitMs);
    connect(&m_window, &QTimer::timeout, this, &ForumTransport::endCollectionWindow);
    connect(&m_connectWait, &QTimer::timeout, this, &ForumTransport::giveUpConnecting);
}

ForumTransport::~ForumTransport() {
    if (m_lookupId >= 0)
        QHostInfo::abortHostLookup(m_lookupId);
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
    m_items.clear();
    m_bufferBytes = 0;
    m_failure = Failure::None;
    openWindow();
    if (connected()) {
        // The socket keeps writing in the background until every byte is out; an error ends it
        // silently.
        m_socket->write(request);
        return;
    }
    m_waiting.append(request);
    if (!connecting())
        connectToForum();
}

void ForumTransport::connectToForum() {
    m_phase = Phase::Idle;
    if (m_socket)
        m_socket->abort();
    m_sslErrors.clear();
    m_tcpUp = false;
    m_secure = forumUsesHttps(m_values);
    const QString host = QString::fromStdString(m_values.text("host"));
    const long long port = m_values.number(m_secure ? "https_port" : "port");
    if (port < 1 || port > 65535 || host.trimmed().isEmpty()) {
        m_waiting.clear();
        m_failure = Failure::Refused;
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
    m_lookupId = QHostInfo::lookupHost(host, this, &ForumTransport::hostFound);
}

void ForumTransport::hostFound(const QHostInfo& info) {
    if (m_phase != Phase::LookingUp || info.lookupId() != m_lookupId)
        return;
    m_lookupId = -1;
    // The resolver's last IPv4 address is the one to use.
    QHostAddress address;
    for (const QHostAddress& candidate : info.addresses()) {
        if (candidate.protocol() == QAbstractSocket::IPv4Protocol)
            address = candidate;
    }
    if (address.isNull()) {
        stopConnecting();
        m_failure = Failure::Refused;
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
        m_socket->write(request);
}

void ForumTransport::connectFailed(QAbstractSocket::SocketError error) {
    const bool handshake =
        m_secure && (m_tcpUp || !m_sslErrors.isEmpty() || error == QAbstractSocket::SslHandshakeFailedError);
    const QString detail = m_socket->errorString();
    const QList<QSslError> sslErrors = m_sslErrors;
    stopConnecting();
    if (!handshake) {
        m_failure = Failure::Refused;
        return;
    }
    m_failure = Failure::Insecure;
    QString reason;
    if (!sslErrors.isEmpty())
        reason = verificationFailureReason(sslErrors);
    else if (error == QAbstractSocket::RemoteHostClosedError)
        reason = QStringLiteral("сервер закрыл соединение, не завершив установку шифрования");
    else
        reason = QStringLiteral("сервер не отвечает по протоколу TLS (%1)").arg(detail);
    // Nothing was sent, so there is no reply to wait for.
    m_window.stop();
    // Told from the event loop, not from inside the socket's own notification: whoever listens may
    // open a message box or start a new connection.
    QMetaObject::invokeMethod(
        this, [this, reason] { emit secureConnectionFailed(reason); }, Qt::QueuedConnection);
}

void ForumTransport::giveUpConnecting() {
    if (!connecting())
        return;
    stopConnecting();
    m_failure = Failure::NoAnswer;
}

void ForumTransport::stopConnecting() {
    m_phase = Phase::Idle;
    m_connectWait.stop();
    if (m_lookupId >= 0) {
        QHostInfo::abortHostLookup(m_lookupId);
        m_lookupId = -1;
    }
    m_waiting.clear();
    m_tcpUp = false;
    if (m_socket)
        m_socket->abort();
}

void ForumTransport::peerClosed() {
    if (m_phase == Phase::Connecting) {
        connectFailed(QAbstractSocket::RemoteHostClosedError);
        return;
    }
    // Whatever was still unread when the peer closed belongs to the reply.
    takeArrivedBytes();
    if (m_phase == Phase::Open)
        m_phase = Phase::Idle;
}

void ForumTransport::close() {
    stopConnecting();
}

int ForumTransport::connected() const {
    return m_phase == Phase::Open && m_socket && m_socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
}

void ForumTransport::takeArrivedBytes() {
    if (m_phase != Phase::Open || !m_socket || m_socket->bytesAvailable() <= 0)
        return;
    QByteArray block = m_socket->readAll();
    if (block.isEmpty())
        return;
    const qsizetype room = kMaxBufferBytes - m_bufferBytes;
    if (room <= 0)
        return;
    if (block.size() > room)
        block.truncate(room);
    m_bufferBytes += block.size();
    m_items.append(std::move(block));
    openWindow();
}

void ForumTransport::openWindow() {
    // A window that is already open keeps its original end.
    if (!m_window.isActive())
        m_window.start();
}

void ForumTransport::endCollectionWindow() {
    m_window.stop();
    QByteArray text;
    text.reserve(m_bufferBytes + 2 * m_items.size());
    for (const QByteArray& item : std::as_const(m_items)) {
        text += item;
        text += "\r\n";
    }
    if (text.isEmpty() && m_failure == Failure::None)
        m_failure = Failure::NoAnswer;
    emit reply(text);
}

} // namespace relquill
