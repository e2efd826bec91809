/*
 * Builds the chat window and joins the client, the user model, the log and the HTML view. The
 * client's signals feed the log and the user list, and a finished log page goes into the view. In
 * the other direction, the Enter key, the send button and the status menu pass text to the client.
 * The view belongs to the caller and replaces a placeholder in ensureView(), on the first show or
 * the first page, whichever comes first.
 */
#include "chat/chat_window.h"

#include "chat/chat_client.h"
#include "chat/chat_user_delegate.h"
#include "chat/chat_user_model.h"
#include "core/text.h"
#include "platform/html_view.h"
#include "widgets/desktop_look.h"
#include "widgets/keyboard_access.h"
#include "widgets/window_sizing.h"

#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace relquill {

namespace {

constexpr int kMessagePanelHeight = 66;
constexpr int kUserPanelWidth = 192;
constexpr int kPanelMargin = 5;

// The status menu: its rows and the status each sends.
struct StatusRow {
    const char* text;
    const char* status;
};
constexpr StatusRow kStatusRows[] = {{"в сети", "on"}, {"отошел", "dnd"}};

QFrame* makePanel(QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    return panel;
}

} // namespace

const QString& ChatWindow::noticeText() {
    static const QString kNotice = QStringLiteral("Извините, но данный модуль находится в тестовом режиме и "
                                                  "временно отключен.\r\n\r\nС уважением, Morvane.");
    return kNotice;
}

ChatWindow::ChatWindow(NamedValues& values, MessageBoxes& messageBoxes, HtmlView& view,
                       const QString& programFolder, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_view(view)
    , m_programFolder(programFolder)
    , m_log(programFolder.toStdString())
    , m_client(new ChatClient(values, messageBoxes, this))
    , m_users(new ChatUserModel(this))
    , m_delegate(new ChatUserDelegate(this)) {
    setWindowTitle(QStringLiteral("quickchat"));
    // Closing only hides the chat; it must never end the program, even when it is the last window shown
    // while the main window sits in the tray.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(classicFont());
    // Only the Window role takes the button colour; the message box and the user list draw on the
    // Base role and keep theirs.
    QPalette background = palette();
    background.setColor(QPalette::Window, background.color(QPalette::Button));
    setPalette(background);
    setAutoFillBackground(true);
    setOuterSize(*this, {575, 377}, WindowFrame::Sizeable);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_upperLayout = new QHBoxLayout;
    m_upperLayout->setSpacing(0);
    m_logArea = new QWidget(this);
    // The stretch gives the log all the width gained when the window grows, as the user panel's
    // width is fixed.
    m_upperLayout->addWidget(m_logArea, 1);
    buildUserPanel();
    m_upperLayout->addWidget(m_userPanel);
    layout->addLayout(m_upperLayout, 1);
    buildMessagePanel();
    layout->addWidget(m_messagePanel);

    // One tick means one call of connectToServer(); the timer does not repeat it.
    m_connectionStartTimer.setSingleShot(true);
    m_connectionStartTimer.setInterval(kConnectionStartDelayMs);
    QObject::connect(&m_connectionStartTimer, &QTimer::timeout, this, &ChatWindow::connectionStartTick);

    // A page may be ready before the window was ever shown, so the callback makes sure the view is
    // in place before filling it.
    m_log.setPageReady([this](const std::string& page) {
        ensureView();
        m_view.setPage(QString::fromStdString(page), m_programFolder);
        // The page's own onload scrolling does not run (the view runs no page script): the view scrolls.
        m_view.scrollToEnd();
    });
    connectClient();
    useWindowKeys(*this, {.closeOnEscape = true, .tabLeavesEditors = true});
}

ChatWindow::~ChatWindow() = default;

void ChatWindow::buildMessagePanel() {
    m_messagePanel = makePanel(this);
    m_messagePanel->setFixedHeight(kMessagePanelHeight);
    auto* layout = new QHBoxLayout(m_messagePanel);
    layout->setContentsMargins(kPanelMargin, kPanelMargin, kPanelMargin, kPanelMargin);
    layout->setSpacing(kPanelMargin);

    m_messageBox = new QPlainTextEdit(m_messagePanel);
    m_messageBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_messageBox->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_messageBox->setFixedSize(470, 55); // keeps its size when the window grows
    // Lets eventFilter() see the Enter key before the editor turns it into a line break.
    m_messageBox->installEventFilter(this);
    layout->addWidget(m_messageBox);

    m_sendButton = new QPushButton(QStringLiteral("отправить"), m_messagePanel);
    m_sendButton->setFixedSize(70, 55);
    layout->addWidget(m_sendButton);
    // Takes the spare width, so the fixed-size box and button stay at the left edge when the
    // window grows.
    layout->addStretch(1);
    QObject::connect(m_sendButton, &QPushButton::clicked, this, &ChatWindow::sendMessage);
}

void ChatWindow::buildUserPanel() {
    m_userPanel = makePanel(this);
    m_userPanel->setFixedWidth(kUserPanelWidth);
    auto* layout = new QVBoxLayout(m_userPanel);
    layout->setContentsMargins(kPanelMargin, kPanelMargin, kPanelMargin, kPanelMargin);
    layout->setSpacing(kPanelMargin);

    m_userList = new QListView(m_userPanel);
    m_userList->setModel(m_users);
    m_userList->setItemDelegate(m_delegate);
    // The view may measure one row and use its size for the rest, which fits the fixed row height
    // of the delegate.
    m_userList->setUniformItemSizes(true);
    // addressSelectedUser() and selectRow() count on one selected row at most.
    m_userList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_userList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_userList, 1);
    QObject::connect(m_userList, &QListView::doubleClicked, this, [this] { addressSelectedUser(); });

    m_statusButton = new QPushButton(QStringLiteral("В сети"), m_userPanel);
    m_statusButton->setFixedSize(95, 20);
    m_statusButton->setStyleSheet(
        QStringLiteral("QPushButton { background-color: #A6CAF0; color: #000000; }"));
    layout->addWidget(m_statusButton, 0, Qt::AlignLeft);

    m_statusMenu = new QMenu(this);
    m_statusMenu->setFont(font()); // a pop-up is a window of its own and does not take the window's font
    for (const StatusRow& row : kStatusRows) {
        // The action's lambda copies this string, because it runs long after the loop variable is
        // gone.
        const QString status = QString::fromUtf8(row.status);
        m_statusMenu->addAction(QString::fromUtf8(row.text), this,
                                [this, status] { m_client->sendStatus(status); });
    }
    // popup() returns at once, so the click handler does not wait for a choice; the chosen row's
    // action sends the status.
    QObject::connect(m_statusButton, &QPushButton::clicked, this,
                     [this] { m_statusMenu->popup(QCursor::pos()); });
}

void ChatWindow::connectClient() {
    QObject::connect(m_client, &ChatClient::systemLineReceived, this,
                     [this](const QString& text) { m_log.addSystemLine(text.toStdString()); });
    QObject::connect(m_client, &ChatClient::chatLineReceived, this,
                     [this](const QString& text) { m_log.addChatLine(text.toStdString()); });
    // add() does not look for duplicates, so without this the names of an earlier connection would
    // stay beside the new ones.
    QObject::connect(m_client, &ChatClient::authorised, m_users, &ChatUserModel::clear);
    QObject::connect(m_client, &ChatClient::userPresent, m_users, &ChatUserModel::add);
    QObject::connect(m_client, &ChatClient::userLeft, this, &ChatWindow::onUserLeft);
    QObject::connect(m_client, &ChatClient::userStatusChanged, this, &ChatWindow::onUserStatus);
}

void ChatWindow::ensureView() {
    // The view is taken once. Later calls must not put it in again or blank a page that is already
    // shown.
    if (m_viewTaken)
        return;
    m_viewTaken = true;
    QWidget* viewWidget = m_view.widget();
    delete m_upperLayout->replaceWidget(m_logArea, viewWidget); // the placeholder's layout item
    // The placeholder has left the layout but is still a child of the window, so it is deleted
    // separately. From here m_logArea stands for the view's widget.
    m_logArea->deleteLater();
    m_logArea = viewWidget;
    // A widget is hidden when it gets a new parent, so it has to be shown explicitly.
    viewWidget->show();
    m_view.showBlank();
}

void ChatWindow::open() {
    show();
    raise();
    activateWindow();
    // Each call adds the notice again, even when the window is already open.
    m_log.addSystemLine(noticeText().toStdString());
}

void ChatWindow::close() {}

int ChatWindow::connected() const {
    return m_client->connected();
}

void ChatWindow::connectionStartTick() {
    m_client->connectToServer();
}

void ChatWindow::sendMessage() {
    QString text = m_messageBox->toPlainText();
    // The editor joins its lines with a bare LF: "a\nb" is sent as "a\r\nb".
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    m_client->sendMessage(text);
    m_messageBox->clear();
}

void ChatWindow::addressSelectedUser() {
    QString name;
    const QModelIndexList selected = m_userList->selectionModel()->selectedIndexes();
    if (!selected.isEmpty())
        name = selected.first().data(Qt::DisplayRole).toString();
    const QString address = QString::fromStdString(fillMask("<%1> ", {name.toStdString()}));

    QString text = m_messageBox->toPlainText();
    // With no line break lastIndexOf() gives -1, so mid(0) takes the whole text. "Hi" therefore
    // becomes "Hi\n<Anna> ", while a text that is empty or ends in a line break gets the address
    // without another break.
    const QString lastLine = text.mid(text.lastIndexOf(QLatin1Char('\n')) + 1);
    if (!lastLine.isEmpty())
        text += QLatin1Char('\n');
    text += address;
    m_messageBox->setPlainText(text);
    // setPlainText() puts the cursor at the start; moving it to the end lets the user type right
    // after the address.
    m_messageBox->moveCursor(QTextCursor::End);
}

void ChatWindow::selectRow(int row) {
    if (row < 0)
        m_userList->selectionModel()->clearSelection();
    else
        m_userList->setCurrentIndex(m_users->index(row));
}

// The row is selected first and then removed, so the selection moves even if the user had picked
// another name. For an unknown name the row is -1: the selection is cleared and the model ignores
// the removal.
void ChatWindow::onUserLeft(const QString& name) {
    const int row = m_users->find(name);
    selectRow(row);
    m_users->removeAt(row);
}

// Selects the row as onUserLeft() does. The selection moves even when the status is one that
// setStatusAt() does not apply.
void ChatWindow::onUserStatus(const QString& status, const QString& name) {
    const int row = m_users->find(name);
    selectRow(row);
    m_users->setStatusAt(row, status);
}

// Press and release of Enter are both consumed here, so the editor never handles the key itself.
// Other keys and other objects go on to the base class.
bool ChatWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_messageBox &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const bool ctrl = key->modifiers() & Qt::ControlModifier;
            if (event->type() == QEvent::KeyPress) {
                // Ctrl+Enter breaks the line; a plain Enter sends when released and leaves no line break.
                if (ctrl)
                    m_messageBox->insertPlainText(QStringLiteral("\n"));
                return true;
            }
            // A held key can deliver repeated releases; without this check each of them would
            // send.
            if (!ctrl && !key->isAutoRepeat())
                sendMessage();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChatWindow::changeEvent(QEvent* event) {
    // The event also comes when the window loses activation, hence the second test. On gaining it
    // the message box takes the focus, ready for typing.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_messageBox->setFocus();
    QWidget::changeEvent(event);
}

void ChatWindow::showEvent(QShowEvent* event) {
    // Before the base class handles the show, so the window appears with the view already in its
    // layout.
    ensureView();
    QWidget::showEvent(event);
}

} // namespace relquill
