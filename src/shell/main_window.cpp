/*
 * Runs the program's main window: its panels, its timers, its menu, its life in the tray and the
 * end of the program. Timer ticks and clicks are either handled here or sent out as signals, while
 * connection states, the new-message check and the exit question come in as callbacks that may be
 * unset. Closing or minimising leads to hideToTray, and showFromTray leads back. Only endProgram
 * sets `m_ending`, after which ticks, hiding and showing do nothing and a close is accepted.
 */
#include "shell/main_window.h"

#include "core/named_values.h"
#include "core/text.h"
#include "platform/message_boxes.h"
#include "platform/shell_opener.h"
#include "platform/tray_icon.h"
#include "shell/about_window.h"
#include "shell/indicator_light.h"
#include "shell/main_menu.h"
#include "shell/shell_resources.h"
#include "shell/status_panel.h"
#include "widgets/desktop_look.h"
#include "widgets/fixed_colours.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace relquill {

namespace {
constexpr int kTrayTipLimit = 63;

// State 0 switches the light off and 1 switches it on; any other value, or no callback at all,
// leaves it as it was.
void applyConnectionState(IndicatorLight* light, const std::function<int()>& state) {
    if (!state)
        return;
    switch (state()) {
    case 0:
        light->setOn(false);
        break;
    case 1:
        light->setOn(true);
        break;
    default:
        break;
    }
}
} // namespace

// The values, boxes, shell and tray are held by reference and must outlive the window; its
// destructor still hides the tray icon.
MainWindow::MainWindow(NamedValues& values, MessageBoxes& messageBoxes, ShellOpener& shell, TrayIcon& tray,
                       QString forumHost, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_values(values)
    , m_messageBoxes(messageBoxes)
    , m_shell(shell)
    , m_tray(tray)
    , m_forumHost(std::move(forumHost))
    , m_indicatorTimer(new QTimer(this))
    , m_newMessageTimer(new QTimer(this))
    , m_pollTimer(new QTimer(this)) {
    setWindowTitle(QStringLiteral("Tarnhall - Генератор релизов"));
    setWindowIcon(shellIcon(ShellPicture::Icon0));
    // The taskbar's own title. Not the application display name: Qt appends that to every caption.
    setWindowIconText(QStringLiteral("Tarnhall - Генератор постов"));
    setFont(classicFont());
    paintOnColour(this, QColor(0xA6, 0xCA, 0xF0));

    m_chooserPlace = makePlace(this, kChooserHeight);
    m_accountPlace = makePlace(this, kAccountHeight);
    // Hidden until grow(), so the fixed size set below counts only the chooser and the status
    // panel.
    m_accountPlace->hide();
    m_status = new StatusPanel(this);
    m_status->setFixedSize(kWidth, kStatusHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_chooserPlace);
    layout->addWidget(m_accountPlace);
    layout->addWidget(m_status);
    setFixedSize(kWidth, kChooserHeight + kStatusHeight);

    // Only the intervals are set here. startTimers() starts the first two timers, and the poll
    // timer waits for pageParsed().
    m_indicatorTimer->setInterval(kIndicatorIntervalMs);
    m_newMessageTimer->setInterval(kNewMessageIntervalMs);
    m_pollTimer->setInterval(kDefaultPollIntervalMs);
    connect(m_indicatorTimer, &QTimer::timeout, this, &MainWindow::indicatorTick);
    connect(m_newMessageTimer, &QTimer::timeout, this, &MainWindow::newMessageTick);
    connect(m_pollTimer, &QTimer::timeout, this, &MainWindow::pollTick);

    // "войти" stays grey until the forum first answers; its hint says so meanwhile.
    QPushButton* login = m_status->loginButton();
    // The original hint is captured by value, so the waiting note is added to a fresh copy each
    // time and can be taken away again.
    const auto hintLogin = [login, hint = login->toolTip()](bool available) {
        login->setToolTip(available ? hint : hint + QStringLiteral(" (ждёт первого ответа форума)"));
    };
    // The light signals changes only, so the first hint has to be set by hand.
    hintLogin(login->isEnabled());
    connect(m_status->forumAvailableLight(), &IndicatorLight::switched, this, hintLogin);
    connect(m_status, &StatusPanel::loginClicked, this, &MainWindow::loginClicked);
    connect(m_status, &StatusPanel::serviceClicked, this, &MainWindow::serviceClicked);
    connect(m_status, &StatusPanel::menuClicked, this, &MainWindow::showMenu);
    connect(m_status, &StatusPanel::exitClicked, this, &MainWindow::askToExit);

    connect(&m_tray, &TrayIcon::released, this, &MainWindow::showFromTray);
}

MainWindow::~MainWindow() {
    m_tray.hide();
}

QWidget* MainWindow::makePlace(QWidget* parent, int height) {
    auto* place = new QWidget(parent);
    place->setFixedSize(kWidth, height);
    auto* layout = new QVBoxLayout(place);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return place;
}

void MainWindow::putInto(QWidget* place, QWidget* panel) {
    place->layout()->addWidget(panel);
}

void MainWindow::setChooserPanel(QWidget* panel) {
    putInto(m_chooserPlace, panel);
}

void MainWindow::setAccountPanel(QWidget* panel) {
    putInto(m_accountPlace, panel);
}

QString MainWindow::titleText() const {
    return QString::fromStdString(fillMask("relquill v%1", {m_values.text("version")}));
}

void MainWindow::setTitleFromVersion() {
    m_status->setTitle(titleText());
}

void MainWindow::showCentred() {
    moveToScreenCentre(this);
    show();
}

void MainWindow::startTimers() {
    m_indicatorTimer->start();
    m_newMessageTimer->start();
}

void MainWindow::switchForumAvailableOn() {
    m_status->forumAvailableLight()->setOn(true);
}

void MainWindow::switchChatAvailableOn() {
    m_status->chatAvailableLight()->setOn(true);
}

void MainWindow::enableService() {
    m_status->serviceButton()->setEnabled(true);
}

// Works once; later calls change nothing. The hidden place already has its fixed height, so it can
// be added before the place is shown.
void MainWindow::grow() {
    if (m_grown)
        return;
    m_grown = true;
    const int grownHeight = height() + m_accountPlace->height();
    m_accountPlace->show();
    setFixedSize(kWidth, grownHeight);
}

// The menu may not exist yet. The flag remembers the login, and menu() applies it when it builds
// the menu.
void MainWindow::loggedIn() {
    m_loggedIn = true;
    if (m_menu)
        m_menu->item(MainMenu::LogOut)->setEnabled(true);
}

// Polling stops here and starts again with the next pageParsed().
void MainWindow::loggedOut() {
    m_loggedIn = false;
    m_pollTimer->stop();
    if (m_menu)
        m_menu->item(MainMenu::LogOut)->setEnabled(false);
}

// An `update_time` of 1000 or less is ignored and the current interval stays; 30000 sets 30000 ms,
// and values too large for an int are capped. A timer already running is not started again, so
// frequent pages do not keep putting off the next poll.
void MainWindow::pageParsed() {
    const long long updateTime = m_values.number("update_time");
    if (updateTime > 1000)
        setPollInterval(static_cast<int>(qMin<long long>(updateTime, INT_MAX)));
    if (!m_pollTimer->isActive())
        m_pollTimer->start();
}

void MainWindow::intervalChosen(int ms) {
    setPollInterval(ms);
}

void MainWindow::setPollInterval(int ms) {
    // Returning here leaves a running countdown alone; starting it again with the same interval
    // would delay the poll.
    if (ms == m_pollTimer->interval())
        return;
    if (m_pollTimer->isActive())
        m_pollTimer->start(ms); // a running countdown starts again with the new interval
    else
        m_pollTimer->setInterval(ms);
}

void MainWindow::indicatorTick() {
    if (m_ending)
        return;
    applyConnectionState(m_status->forumConnectedLight(), m_forumConnectionState);
    applyConnectionState(m_status->chatConnectedLight(), m_chatConnectionState);
}

void MainWindow::newMessageTick() {
    if (m_ending)
        return;
    // The check runs before the tooltip is rebuilt, so a note it sets is already in the text.
    if (m_newMessageCheck)
        m_newMessageCheck();
    m_tray.setToolTip(trayToolTip());
}

// The title comes first, so a cut falls on the note: with the 13 characters of "relquill v1.2" and
// the line break, 49 are left for it.
QString MainWindow::trayToolTip() const {
    QString tip = titleText();
    if (!m_trayNote.isEmpty())
        tip += QLatin1Char('\n') + m_trayNote;
    return tip.left(kTrayTipLimit);
}

void MainWindow::setTrayNote(const QString& note) {
    m_trayNote = note;
    if (!m_ending)
        m_tray.setToolTip(trayToolTip());
}

void MainWindow::pollTick() {
    if (!m_ending)
        emit pollRequested();
}

// Built the first time it pops up: the menu and its style sheet are of no use to a window that is never
// asked for it.
MainMenu* MainWindow::menu() {
    if (!m_menu) {
        m_menu = new MainMenu(this);
        connect(m_menu, &MainMenu::unloadAllFormsChosen, this, &MainWindow::unloadAllFormsRequested);
        connect(m_menu, &MainMenu::openReleaseChosen, this, &MainWindow::openReleaseRequested);
        connect(m_menu, &MainMenu::torrentSettingsChosen, this, &MainWindow::torrentSettingsRequested);
        connect(m_menu, &MainMenu::forumRulesChosen, this, &MainWindow::openForumRules);
        connect(m_menu, &MainMenu::helpChosen, this, &MainWindow::openHelp);
        connect(m_menu, &MainMenu::aboutChosen, this, &MainWindow::showAbout);
        connect(m_menu, &MainMenu::logOutChosen, this, &MainWindow::logOutRequested);
        // Catches up with a login that happened before the menu was built.
        m_menu->item(MainMenu::LogOut)->setEnabled(m_loggedIn);
    }
    return m_menu;
}

void MainWindow::showMenu() {
    menu()->popup(QCursor::pos());
}

// An exit question set from outside replaces the plain one, and its answer alone decides.
void MainWindow::askToExit() {
    const bool yes = m_exitQuestion
                         ? m_exitQuestion()
                         : m_messageBoxes.askYesNo(QStringLiteral("Выйти?"), QStringLiteral("relquill"),
                                                   MessageBoxes::Icon::Question);
    if (yes)
        endProgram();
}

// The order matters: the other visible windows close first, then `closing` goes out while
// `m_ending` is still false, so its receivers find the window working as usual. Only then do the
// timers and the tray icon stop, and `ended` comes last. A second call after that returns at once.
void MainWindow::endProgram() {
    if (m_ending)
        return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != this && window->isVisible())
            window->close();
    }
    emit closing();
    m_ending = true;
    m_indicatorTimer->stop();
    m_newMessageTimer->stop();
    m_pollTimer->stop();
    m_tray.hide();
    emit ended();
}

void MainWindow::hideToTray() {
    if (m_ending)
        return;
    if (!m_tray.isAvailable()) {
        // Without a tray a hidden window could never come back.
        if (!isMinimized())
            showMinimized();
        return;
    }
    // The window stays minimised while hidden; showFromTray brings it back as a normal window. (Made
    // normal while hidden, an X11 window would be mapped again behind Qt's back: on the screen with
    // the icon beside it.)
    hide();
    m_tray.setIcon(windowIcon());
    m_tray.show();
}

void MainWindow::showFromTray() {
    if (m_ending)
        return;
    m_tray.hide();
    // Clears only the minimised bit and keeps the other state flags; otherwise show() would bring
    // the window back minimised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

// Built at the first request with the title of that moment, then kept and shown again. The window
// is also a Qt child of this one, but the member is destroyed before Qt deletes the children, so
// it is freed once.
void MainWindow::showAbout() {
    if (!m_about)
        m_about = std::make_unique<AboutWindow>(titleText(), m_forumHost, m_shell, this);
    m_about->showWindow();
}

void MainWindow::openForumRules() {
    m_shell.openUrl(QStringLiteral("http://") + m_forumHost + QStringLiteral("/viewtopic.php?f=361&t=6571"));
}

// help.chm wants a viewer of its own, which many Linux desktops lack; then the same help, as plain
// HTML beside it, opens in the browser.
void MainWindow::openHelp() {
    const QString compiled = QStringLiteral("help.chm");
    m_shell.askCanOpenDocument(compiled, this, [this, compiled](bool viewable) {
        m_shell.openDocument(viewable ? compiled : QStringLiteral("help/index.htm"));
    });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (m_ending) {
        event->accept();
        return;
    }
    // The frame's close never ends the program; only "выйти" does.
    event->ignore();
    hideToTray();
}

void MainWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Without a tray the window simply stays minimised. That check also keeps the showMinimized()
    // in hideToTray from queuing another hide. As the call is queued, the program may end before
    // it runs, which is why hideToTray tests `m_ending` again.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && m_tray.isAvailable() && !m_ending) {
        // Hiding inside the state change confuses some window managers; do it right after.
        QMetaObject::invokeMethod(this, &MainWindow::hideToTray, Qt::QueuedConnection);
    }
}

} // namespace relquill
