/*
 * Plays the server end of the scrambled chat, so a test can script a conversation and inspect it.
 * Bytes from the current client gather in one buffer, which is unscrambled and cut into frames;
 * each frame is recorded, announced by a signal and, if it is an auth frame and a reply is set,
 * answered. Everything runs on the event loop, so a test must let the loop turn.
 */
#include "support/test_chat/test_chat_server.h"

#include "chat/chat_frames.h"
#include "core/cp1251.h"
#include "relquill/build_config.h"

#include <QHostAddress>
#include <QTest>

namespace relquill::test {

TestChatServer::TestChatServer(std::string key, QObject* parent)
    : QObject(parent)
    , m_key(utf8ToCp1251(key.empty() ? std::string(build::kChatKey) : key)) {
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, this, &TestChatServer::onNewConnection);
}

bool TestChatServer::hasClient() const {
    return m_client && m_client->state() == QAbstractSocket::ConnectedState;
}

void TestChatServer::onNewConnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        ++m_connections;
        // The newest connection wins: the old socket is dropped and its unfinished bytes are
        // cleared, or they would be glued to the new client's first frame.
        if (m_client)
            m_client->deleteLater();
        m_client = socket;
        m_buffer.clear();
        QObject::connect(socket, &QTcpSocket::readyRead, this, &TestChatServer::onReadyRead);
        if (m_closeOnConnect)
            socket->disconnectFromHost();
    }
}

void TestChatServer::onReadyRead() {
    auto* socket = qobject_cast<QTcpSocket*>(sender());
    if (socket != m_client)
        return;
    m_buffer += socket->readAll();
    // Frames may arrive joined or split by TCP; each is scrambled from key position 0.
    for (;;) {
        // Unscrambling restarts at the front of the buffer each round, so a second joined frame
        // becomes readable only after the first is cut off.
        const std::string plain = scrambleChat(
            std::string_view(m_buffer.constData(), static_cast<std::size_t>(m_buffer.size())), m_key);
        if (plain.size() < 2)
            return;
        if (plain.compare(0, 2, "{>") != 0) {
            m_buffer.clear(); // not a frame: nothing sensible to recover
            return;
        }
        const std::size_t close = plain.find("<}", 2);
        if (close == std::string::npos)
            return;
        const std::string command = plain.substr(2, close - 2);
        const std::string end = "{/>" + command + "<}";
        const std::size_t endPos = plain.find(end, close + 2);
        if (endPos == std::string::npos)
            return;
        // For "{>auth<}abc{/>auth<}" close is 6 and endPos is 11, so the data is the 3 characters
        // from 8, and 11 + 9 = 20 bytes leave the buffer.
        const Frame frame{QString::fromStdString(cp1251ToUtf8(command)),
                          QString::fromStdString(cp1251ToUtf8(plain.substr(close + 2, endPos - close - 2)))};
        // Cut before the frame is announced, so a slot that runs the event loop can't make the
        // same frame be read twice.
        m_buffer.remove(0, static_cast<qsizetype>(endPos + end.size()));
        onFrame(frame);
    }
}

void TestChatServer::onFrame(const Frame& frame) {
    received.append(frame);
    emit frameReceived(frame.command, frame.data);
    if (frame.command == QLatin1String("auth") && !m_authReply.isEmpty())
        sendFrame(QStringLiteral("auth"), m_authReply);
}

void TestChatServer::sendFrame(const QString& command, const QString& data) {
    sendText(QString::fromStdString(buildChatFrame(command.toStdString(), data.toStdString())));
}

void TestChatServer::sendText(const QString& text) {
    const std::string bytes = scrambleChat(utf8ToCp1251(text.toStdString()), m_key);
    sendBytes(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

void TestChatServer::sendBytes(const QByteArray& bytes) {
    if (!m_client)
        return;
    m_client->write(bytes);
    m_client->flush();
}

void TestChatServer::closeClient() {
    if (m_client)
        m_client->disconnectFromHost();
}

QList<TestChatServer::Frame> TestChatServer::framesOf(const QString& command) const {
    QList<Frame> frames;
    for (const Frame& frame : received) {
        if (frame.command == command)
            frames.append(frame);
    }
    return frames;
}

// Also true at once when no client has connected yet.
bool TestChatServer::waitForDisconnect(int timeoutMs) {
    return QTest::qWaitFor([this] { return !hasClient(); }, timeoutMs);
}

} // namespace relquill::test
