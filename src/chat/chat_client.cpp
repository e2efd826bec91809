/*
 * Carries the chat between a TCP socket and ChatProtocol. Received bytes are unscrambled, decoded
 * from windows-1251 and given to the protocol, whose decisions come back through the private
 * action overrides and leave as signals, an error box, a timer start or a closed socket. Outgoing
 * frames take the reverse path through send(), which drops them unless the socket is connected.
 */
#include "chat/chat_client.h"

#include "chat/chat_frames.h"
#include "core/cp1251.h"
#include "core/named_values.h"
#include "platform/message_boxes.h"
#include "relquill/build_config.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QTcpSocket>

namespace relquill {

ChatClient::ChatClient(NamedValues& values, MessageBoxes& messageBoxes, QObject* parent)
    : QObject(parent)
    , m_values(values)
    , m_messageBoxes(messageBoxes)
    , m_protocol(values, *this)
    , m_key(utf8ToCp1251(build::kChatKey))
    , m_socket(new QTcpSocket(this)) {
    // One start gives one list request, a second later; starting again while it waits begins the
    // second anew.
    m_listTimer.setSingleShot(true);
    m_listTimer.setInterval(kListDelayMs);
    QObject::connect(&m_listTimer, &QTimer::timeout, this, &ChatClient::listTimerTick);
    QObject::connect(m_socket, &QTcpSocket::connected, this, &ChatClient::onSocketConnected);
    QObject::connect(m_socket, &QTcpSocket::readyRead, this, &ChatClient::onReadyRead);
}

ChatClient::~ChatClient() {
    // -1 means no lookup is pending; the callback captures this object, so a running lookup is
    // cancelled here.
    if (m_lookupId != -1)
        QHostInfo::abortHostLookup(m_lookupId);
}

int ChatClient::connected() const {
    return m_socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
}

void ChatClient::connectToServer() {
    // During a lookup the socket is still unconnected, so the id is checked too; otherwise a
    // second call would start a second lookup.
    if (m_socket->state() != QAbstractSocket::UnconnectedState || m_lookupId != -1)
        return;
    const QString host = QString::fromStdString(m_values.text("chat_host_name"));
    if (host.isEmpty())
        return; // no name, no address
    // An address needs no lookup; a name is looked up without blocking the window.
    if (QHostAddress(host).protocol() == QAbstractSocket::IPv4Protocol) {
        connectToAddress(host);
        return;
    }
    m_lookupId = QHostInfo::lookupHost(host, this, [this](const QHostInfo& info) {
        // Cleared even when the lookup found nothing, so that connectToServer() can try again.
        m_lookupId = -1;
        QString last;
        // The last IPv4 entry wins: of IPv4 A, IPv4 B, IPv6 C, B is used. With none, the text
        // stays empty and no connection starts.
        for (const QHostAddress& address : info.addresses()) {
            if (address.protocol() == QAbstractSocket::IPv4Protocol)
                last = address.toString();
        }
        connectToAddress(last);
    });
}

void ChatClient::connectToAddress(const QString& address) {
    // No address means an unsuccessful lookup: nothing happens, as with a refused connection.
    if (address.isEmpty())
        return;
    m_socket->connectToHost(QHostAddress(address), m_port);
}

void ChatClient::onSocketConnected() {
    // Directly connected slots run before the protocol's first frame is sent.
    emit connectionEstablished();
    send(m_protocol.onConnected());
}

void ChatClient::onReadyRead() {
    // Every read is a chunk of its own: frames are not collected across reads.
    const QByteArray chunk = m_socket->readAll();
    if (chunk.isEmpty())
        return;
    // Unscrambling comes first because the key applies to windows-1251 bytes; a Cyrillic letter is
    // one byte there but two in UTF-8.
    const std::string text =
        cp1251ToUtf8(scrambleChat(std::string_view(chunk.constData(), chunk.size()), m_key));
    m_protocol.onChunk(text);
}

void ChatClient::send(const std::string& frame) {
    if (connected() != 1)
        return;
    const std::string bytes = scrambleChat(utf8ToCp1251(frame), m_key);
    // The socket buffers whatever the system does not take at once and writes it out in full.
    m_socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void ChatClient::sendMessage(const QString& text) {
    send(ChatProtocol::messageFrame(text.toStdString()));
}

void ChatClient::sendStatus(const QString& status) {
    send(ChatProtocol::statusFrame(status.toStdString()));
}

void ChatClient::listTimerTick() {
    send(m_protocol.listFrame());
}

void ChatClient::closeConnection() {
    // Closes at once and discards bytes still waiting to be written.
    m_socket->abort();
}

void ChatClient::showAuthError(const std::string& text) {
    m_messageBoxes.inform(QString::fromStdString(text), QString::fromUtf8(ChatProtocol::kErrorCaption),
                          MessageBoxes::Icon::Error);
}

void ChatClient::clearUsers() {
    // No user list is kept here, so the request to clear it reaches listeners as this signal.
    emit authorised();
}

void ChatClient::startListTimer() {
    m_listTimer.start();
}

void ChatClient::writeSystemLine(const std::string& text) {
    emit systemLineReceived(QString::fromStdString(text));
}

// Status comes before name; both are strings, so a swap would still compile.
void ChatClient::presentUser(const std::string& status, const std::string& name) {
    emit userPresent(QString::fromStdString(status), QString::fromStdString(name));
}

void ChatClient::removeUser(const std::string& name) {
    emit userLeft(QString::fromStdString(name));
}

void ChatClient::setUserStatus(const std::string& status, const std::string& name) {
    emit userStatusChanged(QString::fromStdString(status), QString::fromStdString(name));
}

void ChatClient::writeChatLine(const std::string& text) {
    emit chatLineReceived(QString::fromStdString(text));
}

} // namespace relquill
