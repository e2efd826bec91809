#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <string>

namespace relquill::test {

// A chat server on 127.0.0.1 (a free port) for one client at a time. It reads the client's scrambled
// frames from the stream (each frame scrambled on its own, as the client sends them) and answers from
// a script: an auth reply, or closing right after the connection is made.
class TestChatServer : public QObject {
    Q_OBJECT
public:
    struct Frame {
        QString command;
        QString data;
    };

    // `key` in UTF-8; the build's chat key unless a test needs another.
    explicit TestChatServer(std::string key = {}, QObject* parent = nullptr);

    quint16 port() const { return m_server.serverPort(); }
    bool hasClient() const;
    int connections() const { return m_connections; }

    // Answer to an auth frame: the data of the auth reply ("" = no answer).
    void setAuthReply(const QString& data) { m_authReply = data; }
    // Close each connection as soon as it is accepted.
    void setCloseOnConnect(bool close) { m_closeOnConnect = close; }

    // One frame, scrambled, in one write.
    void sendFrame(const QString& command, const QString& data);
    // A text (UTF-8, converted to windows-1251) scrambled as a whole, in one write.
    void sendText(const QString& text);
    // Bytes exactly as given, in one write.
    void sendBytes(const QByteArray& bytes);
    void closeClient();

    // Frames received so far, in order.
    QList<Frame> received;
    // Frames received with this command.
    QList<Frame> framesOf(const QString& command) const;
    // Waits until the client's connection is gone (true) or the time is up.
    bool waitForDisconnect(int timeoutMs = 5000);

signals:
    void frameReceived(const QString& command, const QString& data);

private:
    void onNewConnection();
    void onReadyRead();
    void onFrame(const Frame& frame);

    std::string m_key; // windows-1251
    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_buffer;
    QString m_authReply;
    bool m_closeOnConnect = false;
    int m_connections = 0;
};

} // namespace relquill::test
