#pragma once

#include "chat/chat_log.h"

#include <QString>
#include <QTimer>
#include <QWidget>

class QListView;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class QHBoxLayout;

namespace relquill {

class ChatClient;
class ChatUserDelegate;
class ChatUserModel;
class HtmlView;
class MessageBoxes;
class NamedValues;

// The quick chat window ("quickchat"): the log in an HTML view, the user list with the status button
// on the right, the message box with its send button at the bottom. It owns the chat connection,
// which nothing starts in this version: the connection start timer exists but is never started.
class ChatWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kConnectionStartDelayMs = 2000;
    static const QString& noticeText();

    // `programFolder` ends with its separator; the smiley pictures are under its img folder. The
    // HTML view's widget is taken on first use, when the window is first shown.
    ChatWindow(NamedValues& values, MessageBoxes& messageBoxes, HtmlView& view, const QString& programFolder,
               QWidget* parent = nullptr);
    ~ChatWindow() override;

    // Input from the main window's "сервис": shows the window and writes the notice to the log.
    void open();
    // Input from the main window as the program ends: nothing of its own, the window goes with the
    // program. (QWidget::close() stays reachable through the base class.)
    void close();
    // 1 while the chat is connected, else 0 (the main window's "соединение с чатом" light).
    int connected() const;

    // The connection start timer's tick: runs the connection sequence.
    void connectionStartTick();
    // Sends the message box's text (lines joined by CR LF) and empties the box.
    void sendMessage();
    // Appends "<name> " for the selected user to the message box.
    void addressSelectedUser();

    ChatClient& client() { return *m_client; }
    const ChatLog& log() const { return m_log; }
    const ChatUserModel& users() const { return *m_users; }
    const QTimer& connectionStartTimer() const { return m_connectionStartTimer; }
    QPlainTextEdit* messageBox() const { return m_messageBox; }
    QPushButton* sendButton() const { return m_sendButton; }
    QListView* userList() const { return m_userList; }
    QPushButton* statusButton() const { return m_statusButton; }
    QMenu* statusMenu() const { return m_statusMenu; }
    QWidget* messagePanel() const { return m_messagePanel; }
    QWidget* userPanel() const { return m_userPanel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildMessagePanel();
    void buildUserPanel();
    void connectClient();
    void ensureView();
    void selectRow(int row);
    void onUserLeft(const QString& name);
    void onUserStatus(const QString& status, const QString& name);

    HtmlView& m_view;
    QString m_programFolder;
    ChatLog m_log;
    ChatClient* m_client;
    ChatUserModel* m_users;
    ChatUserDelegate* m_delegate;
    QTimer m_connectionStartTimer;

    QHBoxLayout* m_upperLayout = nullptr;
    QWidget* m_logArea = nullptr; // a placeholder until the HTML view is taken
    QWidget* m_messagePanel = nullptr;
    QPlainTextEdit* m_messageBox = nullptr;
    QPushButton* m_sendButton = nullptr;
    QWidget* m_userPanel = nullptr;
    QListView* m_userList = nullptr;
    QPushButton* m_statusButton = nullptr;
    QMenu* m_statusMenu = nullptr;
    bool m_viewTaken = false;
};

} // namespace relquill
