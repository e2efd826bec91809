/*
 * Drives the main window from start to exit through the composition root and asserts what the
 * member sees at each stage: geometry, captions, timers, tray, message boxes and opened addresses.
 * Most tests use the ShellTest fixture: startProgram() builds the program into m_root, window()
 * gives its main window, and m_tray and m_fakes record what would otherwise reach the desktop.
 * Settings are read at start, so a test that needs one writes it to configPath() before
 * startProgram(). Answers to questions are likewise queued before the click that asks them. Two
 * tests build the root themselves, one for its arguments and one for a real tray icon.
 */
#include "shell_fixture.h"

#include "forum/forum_session.h"
#include "generator/section_chooser.h"
#include "monitor/account_panel.h"
#include "monitor/new_message_popup.h"
#include "platform/qt_tray_icon.h"
#include "relquill/build_config.h"
#include "shell/indicator_light.h"
#include "shell/status_panel.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTest>
#include <QToolTip>
#include <QWindowStateChangeEvent>

namespace relquill::test {
namespace {

// Pins the whole first view to exact pixels, texts and intervals. A deliberate change to the
// layout or a caption has to be made here as well, and the later tests on growing reuse the same
// numbers.
TEST_F(ShellTest, StartShowsTheWindowAsTheMemberSeesIt) {
    startProgram();
    MainWindow& main = window();
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Tarnhall - Генератор релизов"));
    EXPECT_EQ(main.windowIconText(), QStringLiteral("Tarnhall - Генератор постов"));
    // The height is the chooser's place plus the status panel: 60 + 67 = 127. The account place
    // adds nothing while it is hidden.
    EXPECT_EQ(main.size(), QSize(271, 127));
    // Equal minimum and maximum sizes are what stop the member from resizing the window, so code
    // that changes its size has to move both limits.
    EXPECT_EQ(main.minimumSize(), main.maximumSize()) << "fixed size";
    EXPECT_FALSE(main.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(main.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(main.windowIcon().isNull());
    EXPECT_EQ(main.palette().color(QPalette::Window), QColor(0xA6, 0xCA, 0xF0));
    EXPECT_EQ(main.font().pointSize(), 8);

    // The three places are stacked by hand: chooser at y = 0, status panel right under it at y =
    // 60. The account place already has its height of 95 while hidden, which is the amount the
    // window later grows by.
    EXPECT_EQ(main.chooserPlace()->geometry(), QRect(0, 0, 271, 60));
    EXPECT_TRUE(main.chooserPlace()->isVisible());
    EXPECT_FALSE(main.accountPlace()->isVisible());
    EXPECT_EQ(main.accountPlace()->height(), 95);
    StatusPanel* status = main.statusPanel();
    EXPECT_EQ(status->geometry(), QRect(0, 60, 271, 67));

    struct ButtonCase {
        QPushButton* button;
        QString caption;
        QRect geometry;
        QString hint;
        bool enabled;
    };
    // The buttons are 60 wide and start 65 apart (10, 75, 140, 205), which leaves gaps of 5. The
    // last one ends at 265, inside the window's 271.
    const ButtonCase buttons[] = {
        // Grey until the forum first answers, which its hint says.
        {status->loginButton(),
         "войти",
         {10, 10, 60, 20},
         "войти в систему (ждёт первого ответа форума)",
         false},
        {status->serviceButton(), "сервис", {75, 10, 60, 20}, "дополнительные сервисы", false},
        {status->menuButton(), "меню", {140, 10, 60, 20}, "", true},
        // A hint names the button's key.
        {status->exitButton(), "выйти", {205, 10, 60, 20}, "выйти из программы (Ctrl+Q)", true},
    };
    for (const auto& c : buttons) {
        SCOPED_TRACE(c.caption.toStdString());
        EXPECT_EQ(c.button->text(), c.caption);
        EXPECT_EQ(c.button->geometry(), c.geometry);
        EXPECT_EQ(c.button->toolTip(), c.hint);
        EXPECT_EQ(c.button->isEnabled(), c.enabled);
        // Leaves 4 pixels of the width for the button's edges, so a caption may take at most 60 -
        // 4 = 56. The measured width depends on the font in use, so a longer caption or a wider
        // font fails here rather than being cut off on screen.
        EXPECT_LE(c.button->fontMetrics().horizontalAdvance(c.caption), c.geometry.width() - 4) << "fits";
    }

    QLabel* title = status->titleLabel();
    EXPECT_EQ(title->text(), QStringLiteral("relquill v0.2.0"));
    EXPECT_TRUE(title->font().bold());
    EXPECT_EQ(title->pos(), QPoint(5, 35));
    EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(title->text())) << "fits";
    // The first light starts at x = 205 and the title at x = 5, so the title may be at most 200
    // wide: its right() is then 5 + 200 - 1 = 204.
    EXPECT_LT(title->geometry().right(), 205) << "stays clear of the lights";

    struct LightCase {
        IndicatorLight* light;
        int x;
        QString hint;
    };
    // The lights are 10 wide and start 15 apart, from 205 to 250. All four must be off, since
    // nothing has answered yet.
    const LightCase lights[] = {
        {status->forumAvailableLight(), 205, "доступность трекера"},
        {status->chatAvailableLight(), 220, "доступность чата"},
        {status->forumConnectedLight(), 235, "соединение с трекером"},
        {status->chatConnectedLight(), 250, "соединение с чатом"},
    };
    for (const auto& c : lights) {
        SCOPED_TRACE(c.hint.toStdString());
        EXPECT_EQ(c.light->geometry(), QRect(c.x, 35, 10, 10));
        EXPECT_EQ(c.light->toolTip(), c.hint);
        EXPECT_FALSE(c.light->isOn());
    }

    // Named values and the program folder.
    NamedValues& values = m_root->values();
    EXPECT_EQ(values.text("version"), "0.2.0");
    EXPECT_EQ(values.text("chat_host_name"), build::kChatHost);
    EXPECT_EQ(QString::fromStdString(values.text("curdir")),
              QDir::toNativeSeparators(QDir(m_folder.path()).absolutePath()) + QDir::separator());
    // Start makes the program folder the current directory. Both sides are canonical because a
    // temporary folder may be reached through a symbolic link, and the plain paths would then
    // differ.
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(m_folder.path()).canonicalPath());

    // Timers: two run from the start, polling waits for the first parsed page.
    EXPECT_TRUE(main.indicatorTimer()->isActive());
    EXPECT_EQ(main.indicatorTimer()->interval(), 100);
    EXPECT_TRUE(main.newMessageTimer()->isActive());
    EXPECT_EQ(main.newMessageTimer()->interval(), 5000);
    EXPECT_FALSE(main.pollTimer()->isActive());
    EXPECT_EQ(main.pollTimer()->interval(), 20000);
    EXPECT_FALSE(m_tray->isVisible());
}

TEST_F(ShellTest, HintsHaveTheProgramsLook) {
    startProgram();
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), QColor(0xC0, 0xDC, 0xC0));
    EXPECT_EQ(QToolTip::font().pointSize(), 8);
    // QToolTip has no setter for its delay; Qt asks the application's style for it, so the value
    // is checked there.
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
}

TEST_F(ShellTest, SettingsAreLoadedAtStart) {
    // Written before startProgram(), because the values are expected to be in place as soon as the
    // start is over.
    ini::writeString(configPath().toStdString(), "general", "update_time", "60000");
    ini::writeString(configPath().toStdString(), "general", "autoconnect", "1");
    startProgram();
    EXPECT_EQ(m_root->values().text("update_time"), "60000");
    EXPECT_EQ(m_root->values().text("autoconnect"), "1");
}

// A plain TEST, not a fixture one: each case needs its own arguments, an empty folder and fresh
// fakes, so that a box shown in one case can't be counted in the next.
TEST(InformationSwitch, OnlyExactSlashIhShowsTheBoxAndBuildsNothing) {
    struct Case {
        QStringList arguments;
        bool informOnly;
    };
    // The switch counts only as the first argument and in exactly this case: "/ih" followed by a
    // file still informs, while "/IH", or "/ih" after a file, starts the program as usual.
    const Case cases[] = {
        {{"/ih"}, true}, {{"/ih", "x.rql"}, true}, {{"/IH"}, false}, {{"x.rql", "/ih"}, false}, {{}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QTemporaryDir folder;
        FakePlatform fakes;
        // Compared with the count afterwards instead of with zero, since widgets left by other
        // tests in this process may still be alive.
        const auto before = QApplication::topLevelWidgets().size();
        auto root = CompositionRoot::create(fakes.platform, folder.path(), c.arguments,
                                            std::make_unique<FakeTrayIcon>());
        // A null root is how create() tells the caller that there is nothing to run.
        EXPECT_EQ(root == nullptr, c.informOnly);
        if (c.informOnly) {
            ASSERT_EQ(fakes.messageBoxes.shown.size(), 1u);
            EXPECT_FALSE(fakes.messageBoxes.shown[0].question);
            EXPECT_EQ(fakes.messageBoxes.shown[0].icon, MessageBoxes::Icon::Information);
            EXPECT_EQ(QApplication::topLevelWidgets().size(), before) << "nothing built";
        } else {
            EXPECT_TRUE(fakes.messageBoxes.shown.empty());
        }
    }
}

TEST_F(ShellTest, ExitQuestionNoKeepsRunning) {
    startProgram();
    // Must come before the click: the question is asked and answered inside the click's handler,
    // and the checks follow without running the event loop.
    m_fakes.messageBoxes.setNextAnswer(false);
    QSignalSpy ended(&window(), &MainWindow::ended);
    QTest::mouseClick(window().statusPanel()->exitButton(), Qt::LeftButton);

    ASSERT_EQ(m_fakes.messageBoxes.shown.size(), 1u);
    const auto& box = m_fakes.messageBoxes.shown[0];
    EXPECT_EQ(box.text, QStringLiteral("Выйти?"));
    EXPECT_EQ(box.caption, QStringLiteral("relquill"));
    EXPECT_EQ(box.icon, MessageBoxes::Icon::Question);
    EXPECT_TRUE(box.question);
    EXPECT_EQ(ended.count(), 0);
    EXPECT_FALSE(m_root->hasEnded());
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(window().indicatorTimer()->isActive());
    // The file was never written by this test, so its absence shows that neither the start nor a
    // refused exit saves settings.
    EXPECT_FALSE(QFile::exists(configPath())) << "nothing saved";
}

TEST_F(ShellTest, ExitQuestionYesRunsTheCloseSequence) {
    // A key that the closing save does not own, put there to show that the save changes single
    // keys and does not rewrite the file.
    ini::writeString(configPath().toStdString(), "net", "username", "kept");
    startProgram();
    window().showAbout();
    ASSERT_TRUE(window().aboutWindow()->isVisible());
    // The poll timer is idle until a page has been parsed, so without this call finding it stopped
    // at the end would prove nothing.
    window().pageParsed();
    QSignalSpy closing(&window(), &MainWindow::closing);
    int endHandlerRuns = 0;
    m_root->setEndHandler([&] { ++endHandlerRuns; });

    m_fakes.messageBoxes.setNextAnswer(true);
    QTest::mouseClick(window().statusPanel()->exitButton(), Qt::LeftButton);

    EXPECT_EQ(closing.count(), 1);
    EXPECT_TRUE(m_root->hasEnded());
    EXPECT_EQ(endHandlerRuns, 1);
    EXPECT_FALSE(window().aboutWindow()->isVisible()) << "other windows are closed";
    EXPECT_FALSE(window().indicatorTimer()->isActive());
    EXPECT_FALSE(window().newMessageTimer()->isActive());
    EXPECT_FALSE(window().pollTimer()->isActive());
    // autoconnect is written even when it was never set, as an empty value; other keys stay.
    EXPECT_TRUE(ini::hasKey(configPath().toStdString(), "general", "autoconnect"));
    // An empty string alone could also stand for a missing key; together with hasKey() above it
    // shows that the key is there with no value.
    EXPECT_EQ(ini::readString(configPath().toStdString(), "general", "autoconnect"), "");
    EXPECT_EQ(ini::readString(configPath().toStdString(), "net", "username"), "kept");

    // After the end nothing has an effect any more.
    bool checked = false;
    // The check is installed after the end and the tick is called by hand, so this tests the
    // window's own guard and not merely that the timer has stopped.
    window().setNewMessageCheck([&] { checked = true; });
    window().newMessageTick();
    EXPECT_FALSE(checked);
}

TEST_F(ShellTest, CloseAndMinimiseHideToTheTrayAndAReleaseBringsTheWindowBack) {
    startProgram();
    MainWindow& main = window();
    main.newMessageTick();

    // close() returns false when the window refuses the close event; here it hides to the tray
    // instead.
    EXPECT_FALSE(main.close()) << "the frame's close never ends the program";
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(m_tray->isVisible());
    EXPECT_FALSE(m_tray->icon.isNull());
    EXPECT_EQ(m_tray->toolTip(), QStringLiteral("relquill v0.2.0"));
    EXPECT_FALSE(m_root->hasEnded());
    EXPECT_TRUE(m_fakes.messageBoxes.shown.empty());

    m_tray->release();
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(main.isMinimized());
    EXPECT_FALSE(m_tray->isVisible()) << "the icon exists only while hidden";

    // The hide is expected only once the events have run, so processEvents() has to come before
    // the checks.
    main.setWindowState(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(m_tray->isVisible());
    m_tray->release();
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(main.isMinimized());
}

// The desktop's own tray icon: a click, a right click or a middle click on it brings the window back;
// a double click (which follows a click) and anything else add nothing of their own. The answer comes
// from the event loop, never inside the icon's own signal: it takes the icon away, and on X11 Qt is
// still inside the icon window's mouse handler then. (tray_clicks_on_x_desktop clicks a real tray.)
TEST_F(ShellTest, TheRealTrayIconsClicksBringTheWindowBack) {
    auto tray = std::make_unique<QtTrayIcon>();
    // The root takes ownership of the icon, so this pointer is good only as long as m_root lives.
    QtTrayIcon* real = tray.get();
    m_root = CompositionRoot::create(m_fakes.platform, m_folder.path(), {}, std::move(tray), relayFolder());
    ASSERT_TRUE(m_root);
    ASSERT_TRUE(m_root->start({}));
    MainWindow& main = window();
    // The desktop's icon is made when the window first goes to the tray, and takes the hint given before.
    EXPECT_EQ(real->findChild<QSystemTrayIcon*>(), nullptr);
    // Set before show() on purpose: no desktop icon exists yet, so the hint has to be kept and
    // handed over when show() makes one.
    real->setToolTip(QStringLiteral("Tarnhall"));
    real->setIcon(main.windowIcon());
    real->show();
    auto* icon = real->findChild<QSystemTrayIcon*>();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->toolTip(), QStringLiteral("Tarnhall"));
    QSignalSpy released(real, &TrayIcon::released);
    const struct {
        QSystemTrayIcon::ActivationReason reason;
        bool bringsBack;
    } cases[] = {
        {QSystemTrayIcon::Trigger, true},     {QSystemTrayIcon::Context, true},
        {QSystemTrayIcon::MiddleClick, true}, {QSystemTrayIcon::DoubleClick, false},
        {QSystemTrayIcon::Unknown, false},
    };
    for (const auto& c : cases) {
        // Each case starts hidden and with an empty spy; otherwise a window brought back by the
        // case before would pass for this one's result.
        main.hide();
        released.clear();
        emit icon->activated(c.reason);
        emit icon->activated(c.reason); // reported twice before the loop runs: still one release
        EXPECT_FALSE(main.isVisible()) << c.reason << " answered inside the icon's own signal";
        EXPECT_EQ(released.count(), 0) << c.reason;
        // Runs the event loop so that the deferred answer can arrive, and gives the reasons that
        // should do nothing the same time to show otherwise.
        QTest::qWait(20);
        EXPECT_EQ(main.isVisible(), c.bringsBack) << c.reason;
        EXPECT_EQ(released.count(), c.bringsBack ? 1 : 0) << c.reason;
    }
}

TEST_F(ShellTest, WithoutATrayClosingMinimises) {
    startProgram(false);
    MainWindow& main = window();
    EXPECT_FALSE(main.close());
    EXPECT_TRUE(main.isVisible());
    // Qt still counts a minimised window as visible, so both checks hold together and tell
    // minimising from hiding.
    EXPECT_TRUE(main.isMinimized());
    EXPECT_FALSE(m_tray->isVisible());
    EXPECT_FALSE(m_root->hasEnded());
}

TEST_F(ShellTest, WindowGrowsOnceForTheAccountPanel) {
    startProgram();
    MainWindow& main = window();
    // Growing must happen once however often it is asked for: the height becomes 127 + 95 = 222,
    // not 127 + 3 * 95 = 412. The status panel moves down from 60 to 60 + 95 = 155 and ends at 155
    // + 67 = 222.
    for (int i = 0; i < 3; ++i)
        main.grow();
    QCoreApplication::processEvents();
    EXPECT_TRUE(main.isGrown());
    EXPECT_EQ(main.size(), QSize(271, 127 + 95));
    EXPECT_TRUE(main.accountPlace()->isVisible());
    EXPECT_EQ(main.accountPlace()->geometry(), QRect(0, 60, 271, 95));
    EXPECT_EQ(main.statusPanel()->geometry(), QRect(0, 155, 271, 67));
}

TEST_F(ShellTest, TheChooserAndTheAccountPanelSitInTheirPlaces) {
    startProgram();
    QWidget& chooser = m_root->sectionChooser();
    QWidget& account = m_root->accountPanel();
    EXPECT_EQ(chooser.parentWidget(), window().chooserPlace());
    EXPECT_EQ(chooser.geometry(), QRect(0, 0, 271, 60));
    EXPECT_TRUE(chooser.isVisible());
    EXPECT_EQ(account.parentWidget(), window().accountPlace());
    EXPECT_FALSE(account.isVisible());
    // A logged-in page grows the window once and shows the panel.
    emit m_root->forumSession().loggedIn(QStringLiteral("Вася"));
    // The second signal stands for a further logged-in page; the height below must still be 222.
    emit m_root->forumSession().loggedIn(QStringLiteral("Вася"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(account.isVisible());
    EXPECT_EQ(account.geometry(), QRect(0, 0, 271, 95));
    EXPECT_EQ(window().height(), 127 + 95);
    EXPECT_TRUE(window().statusPanel()->serviceButton()->isEnabled());
}

TEST_F(ShellTest, OverHttpsTheForumsAddressesOpenAsHttpsAndStaleFiguresReachTheTray) {
    ini::writeString(configPath().toStdString(), "net", "https", "1");
    startProgram();
    window().openForumRules();
    m_root->accountPanel().search(QStringLiteral("words"));
    emit m_root->newMessagePopup().openInbox();
    // The trailing slash makes the whole host count: an address on a longer host name that merely
    // begins the same way would not match.
    const QString forum =
        QStringLiteral("https://") + QString::fromUtf8(build::kForumHost) + QLatin1Char('/');
    // One address from each of the three calls above: the rules, the search and the inbox.
    ASSERT_EQ(m_fakes.shell.urls.size(), 3);
    for (const QString& url : std::as_const(m_fakes.shell.urls))
        EXPECT_TRUE(url.startsWith(forum)) << url.toStdString();

    // The account panel's staleness line is the tray tooltip's second line, and goes with it.
    AccountPanel& panel = m_root->accountPanel();
    // A successful read comes first because the stale line starts by telling when the figures were
    // updated. The failed read then adds that line to the tooltip, and the next good read takes it
    // away.
    panel.figuresRead();
    panel.figuresNotRead(QStringLiteral("нет ответа"));
    const QStringList lines = m_tray->toolTip().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], window().titleText());
    EXPECT_EQ(lines[1], panel.staleLine());
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("обновлено в ")));
    panel.figuresRead();
    EXPECT_EQ(m_tray->toolTip(), window().titleText());
}

} // namespace
} // namespace relquill::test
