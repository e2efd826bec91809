#include "forum/forum_transport.h"

#include "core/named_values.h"
#include "relquill/build_config.h"

#include <QHostAddress>
#include <QHostInfo>

namespace relquill {

ForumTransport::ForumTransport(NamedValues& values, QObject* parent)
    : QObject(parent)
    , m_values(values) {
    m_values.set("host", std::string(build::kForumHost));
    m_values.set("port", build::kForumPort);
    m_window.setSingleShot(true);
    m_window.setInterval(kCollectionWindowMs);
    connect(&m_window, &QTimer::timeout, this, &ForumTransport::endCollectionWindow);
    connect(&m_socket, &QTcpSocket::readyRead, this, &ForumTransport::takeArrivedBytes);
    // Whatever was still unread when the peer closed belongs to the reply.
    connect(&m_socket, &QTcpSocket::disconnected, this, &ForumTransport::takeArrivedBytes);
}

ForumTransport::~ForumTransport() {
    // The socket member outlives this body; it must not call back into a half-destroyed transport.
    disconnect(&m_socket, nullptr, this, nullptr);
    m_socket.abort();
}

void ForumTransport::send(const QByteArray& request) {
    m_items.clear();
    m_bufferBytes = 0;
    openWindow();
    if (m_socket.state() != QAbstractSocket::ConnectedState)
        connectToForum();
    if (m_socket.state() != QAbstractSocket::ConnectedState)
        return;
    // The socket keeps writing in the background until every byte is out; an error ends it silently.
    // No copy is kept here: a log-in submission carries the password.
    m_socket.write(request);
}

void ForumTransport::connectToForum() {
    m_socket.abort();
    const QString host = QString::fromStdString(m_values.text("host"));
    const long long port = m_values.number("port");
    if (port < 1 || port > 65535)
        return;
    QHostAddress address;
    if (!address.setAddress(host) || address.protocol() != QAbstractSocket::IPv4Protocol) {
        address.clear();
        // The resolver's last IPv4 address is the one to use.
        const QHostInfo info = QHostInfo::fromName(host);
        for (const QHostAddress& candidate : info.addresses()) {
            if (candidate.protocol() == QAbstractSocket::IPv4Protocol)
                address = candidate;
        }
    }
    if (address.isNull())
        return;
    m_socket.connectToHost(address, static_cast<quint16>(port));
    if (!m_socket.waitForConnected(kConnectWaitMs))
        m_socket.abort();
}

void ForumTransport::close() {
    m_socket.abort();
}

int ForumTransport::connected() const {
    return m_socket.state() == QAbstractSocket::ConnectedState ? 1 : 0;
}

void ForumTransport::takeArrivedBytes() {
    if (m_socket.bytesAvailable() <= 0)
        return;
    QByteArray block = m_socket.readAll();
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
    emit reply(text);
}

} // namespace relquill
