#pragma once

#include "chat/chat_protocol.h"

#include <QObject>
#include <QString>
#include <QTimer>

class QTcpSocket;

namespace relquill {

class MessageBoxes;
class NamedValues;

// The chat connection: one TCP socket to the chat server, frames scrambled with the build's chat key.
// The conversation's rules live in ChatProtocol; this worker owns the socket and the list timer.
class ChatClient : public QObject, private ChatProtocolActions {
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 5555;
    static constexpr int kListDelayMs = 1000;

    // The host is read from `chat_host_name` when a connection starts.
    ChatClient(NamedValues& values, MessageBoxes& messageBoxes, QObject* parent = nullptr);
    ~ChatClient() override;

    void setPort(quint16 port) { m_port = port; }
    quint16 port() const { return m_port; }

    // 1 while connected to the chat server, else 0.
    int connected() const;
    const QTimer& listTimer() const { return m_listTimer; }

    // Looks up `chat_host_name`, takes its last IPv4 address and connects. A failure is silent.
    void connectToServer();
    void sendMessage(const QString& text);
    void sendStatus(const QString& status);
    // The list timer's tick: asks for the user list with the chat id.
    void listTimerTick();

signals:
    void connectionEstablished();
    void authorised();
    void userPresent(const QString& status, const QString& name);
    void userLeft(const QString& name);
    void userStatusChanged(const QString& status, const QString& name);
    void chatLineReceived(const QString& text); // author + ";" + message
    void systemLineReceived(const QString& text);

private:
    void connectToAddress(const QString& address);
    void onSocketConnected();
    void onReadyRead();
    void send(const std::string& frame);

    // ChatProtocolActions
    void closeConnection() override;
    void showAuthError(const std::string& text) override;
    void clearUsers() override;
    void startListTimer() override;
    void writeSystemLine(const std::string& text) override;
    void presentUser(const std::string& status, const std::string& name) override;
    void removeUser(const std::string& name) override;
    void setUserStatus(const std::string& status, const std::string& name) override;
    void writeChatLine(const std::string& text) override;

    NamedValues& m_values;
    MessageBoxes& m_messageBoxes;
    ChatProtocol m_protocol;
    std::string m_key; // windows-1251
    quint16 m_port = kDefaultPort;
    QTcpSocket* m_socket;
    QTimer m_listTimer;
    int m_lookupId = -1;
};

} // namespace relquill
