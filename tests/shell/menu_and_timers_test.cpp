/*
 * Drives a started program through its main window and checks what the menu, the status panel and
 * the three timers do in answer. Each test calls startProgram() before it touches window();
 * effects on the desktop are read from m_fakes, which records opened urls, documents and file
 * dialogs, and the tray tip from m_tray. Timer rules are checked by calling the tick methods
 * directly, while the last test shortens the intervals and waits for real ticks. A QSignalSpy
 * counts only from its construction, so each one is made before the action it watches.
 */
#include "shell_fixture.h"

#include "relquill/build_config.h"
#include "shell/indicator_light.h"
#include "shell/main_menu.h"
#include "shell/status_panel.h"

#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace relquill::test {
namespace {

// The index is one numbering across the main menu and its submenu, not a position in either: 1, 2
// and 11 live under опции, the others in the main menu.
TEST_F(ShellTest, MenuItemsByIndex) {
    startProgram();
    MainMenu* menu = window().menu();
    struct Case {
        int index;
        QString text; // empty for a separator
        bool inSubmenu;
        bool shown = true;
    };
    const Case cases[] = {
        {0, "опции", false},
        {1, "настройки", true, false}, // nothing to open yet: not offered
        {2, "выгрузить все формы", true},
        {3, "", false},
        {4, "открыть релиз", false},
        {5, "правила трекера", false},
        {6, "", false},
        {7, "справка", false},
        {8, "о программе", false},
        {9, "", false},
        {10, "выйти из аккаунта", false},
        {11, "настройки торрента…", true},
    };
    QMenu* options = menu->item(MainMenu::Options)->menu();
    ASSERT_NE(options, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        QAction* action = menu->item(c.index);
        ASSERT_NE(action, nullptr);
        // The empty text decides both checks: row 3 must be a separator, row 4 must not be.
        EXPECT_EQ(action->isSeparator(), c.text.isEmpty());
        EXPECT_EQ(action->text(), c.text);
        EXPECT_EQ((c.inSubmenu ? options : static_cast<QMenu*>(menu))->actions().contains(action), true);
        EXPECT_EQ(action->isVisible(), c.shown);
    }
    // The open submenu offers what does something, and the keyboard walks only that.
    options->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(options));
    // Nothing is active yet, so one Down lands on the first item that can be chosen. With
    // настройки hidden that is index 2, not 1.
    QTest::keyClick(options, Qt::Key_Down);
    EXPECT_EQ(options->activeAction(), menu->item(MainMenu::UnloadAllForms));
    EXPECT_TRUE(options->actionGeometry(menu->item(MainMenu::Settings)).isEmpty());
    options->hide();
    // actions() counts hidden entries and separators too, so the three in the submenu include
    // настройки.
    EXPECT_EQ(menu->actions().size(), 9);
    EXPECT_EQ(options->actions().size(), 3);
    EXPECT_FALSE(menu->item(MainMenu::LogOut)->isEnabled()) << "not logged in";
    // The last index is 11; the numbers just outside the range give null instead of reading past
    // the end.
    EXPECT_EQ(menu->item(12), nullptr);
    EXPECT_EQ(menu->item(-1), nullptr);
}

TEST_F(ShellTest, MenuActionsReachTheDesktopAndTheRoutedSignals) {
    startProgram();
    MainMenu* menu = window().menu();
    QSignalSpy unload(&window(), &MainWindow::unloadAllFormsRequested);
    QSignalSpy openRelease(&window(), &MainWindow::openReleaseRequested);

    menu->item(MainMenu::Settings)->trigger();
    EXPECT_TRUE(m_fakes.shell.urls.isEmpty());
    EXPECT_TRUE(m_fakes.shell.documents.isEmpty());
    EXPECT_EQ(unload.count() + openRelease.count(), 0) << "настройки does nothing";

    // The whole url list is compared below, so this trigger must add exactly one address.
    menu->item(MainMenu::ForumRules)->trigger();
    // In the scheme the forum is reached by.
    EXPECT_EQ(m_fakes.shell.urls, QStringList{QStringLiteral("%1://%2/viewtopic.php?f=361&t=6571")
                                                  .arg(QLatin1String(build::kForumHttps ? "https" : "http"),
                                                       QLatin1String(build::kForumHost))});

    // "справка": help.chm where the desktop can show it, else the same help as HTML in the browser.
    menu->item(MainMenu::Help)->trigger();
    EXPECT_EQ(m_fakes.shell.asked, QStringList{QStringLiteral("help.chm")});
    m_fakes.shell.documentsOpen = false;
    menu->item(MainMenu::Help)->trigger();
    // The list covers both triggers: help.chm from the first, the HTML page from the second, after
    // documentsOpen was switched off.
    EXPECT_EQ(m_fakes.shell.documents,
              QStringList({QStringLiteral("help.chm"), QStringLiteral("help/index.htm")}));
    m_fakes.shell.documents.clear();

    menu->item(MainMenu::UnloadAllForms)->trigger();
    EXPECT_EQ(unload.count(), 1);
    menu->item(MainMenu::OpenRelease)->trigger();
    EXPECT_EQ(openRelease.count(), 1);
    // Fatal on failure, because calls[0] is read next. The count runs from the start of the test,
    // so no earlier action may have asked for a file.
    ASSERT_EQ(m_fakes.fileDialogs.calls.size(), 1u) << "the release file opener asks for a file";
    EXPECT_FALSE(m_fakes.fileDialogs.calls[0].save);

    EXPECT_EQ(window().aboutWindow(), nullptr) << "built on first use";
    menu->item(MainMenu::About)->trigger();
    QWidget* about = window().aboutWindow();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    // The pointer is used again after this, so closing must only hide the window and not delete
    // it.
    about->close();
    EXPECT_FALSE(about->isVisible());
    menu->item(MainMenu::About)->trigger();
    EXPECT_EQ(window().aboutWindow(), about) << "built only once";
    EXPECT_TRUE(about->isVisible());
}

TEST_F(ShellTest, MenuButtonPopsTheMenuUp) {
    startProgram();
    // click() returns after the connected slots have run, so the menu has to open without
    // blocking; a nested event loop would hold the test here.
    window().statusPanel()->menuButton()->click();
    EXPECT_TRUE(window().menu()->isVisible());
    window().menu()->hide();
}

// pageParsed() takes update_time as the interval only when its leading number is above 1000:
// "1000" leaves 20000 in place, "1001" is used, and "600000 ms" gives 600000. Whatever the value,
// the timer ends up running.
TEST_F(ShellTest, PollTimerFollowsUpdateTimeOnEveryParsedPage) {
    struct Case {
        const char* updateTime; // nullptr: never set
        int interval;
    };
    const Case cases[] = {
        {nullptr, 20000},  {"", 20000},    {"1000", 20000},  {"abc", 20000},
        {"-60000", 20000}, {"1001", 1001}, {"60000", 60000}, {"600000 ms", 600000},
    };
    startProgram();
    MainWindow& main = window();
    QSignalSpy polls(&main, &MainWindow::pollRequested);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.updateTime ? c.updateTime : "(unset)");
        // Stopping the timer makes isActive() prove that this pageParsed() started it, and putting
        // 20000 back keeps an interval accepted in one row from passing for the result of the
        // next.
        main.pollTimer()->stop();
        main.pollTimer()->setInterval(20000);
        if (c.updateTime)
            m_root->values().set("update_time", c.updateTime);
        else
            m_root->values().set("update_time", Value());
        main.pageParsed();
        EXPECT_TRUE(main.pollTimer()->isActive());
        EXPECT_EQ(main.pollTimer()->interval(), c.interval);
    }
    // The spy has watched since before the loop, so a count of 1 also shows that parsing a page
    // requests no poll by itself.
    main.pollTick();
    EXPECT_EQ(polls.count(), 1);
}

TEST_F(ShellTest, ChosenIntervalRestartsOnlyARunningTimer) {
    startProgram();
    MainWindow& main = window();

    main.intervalChosen(30000);
    EXPECT_FALSE(main.pollTimer()->isActive()) << "a stopped timer stays stopped";
    EXPECT_EQ(main.pollTimer()->interval(), 30000);

    main.pageParsed(); // no update_time: keeps 30000 and starts
    ASSERT_TRUE(main.pollTimer()->isActive());
    EXPECT_EQ(main.pollTimer()->interval(), 30000);

    main.intervalChosen(600000);
    EXPECT_TRUE(main.pollTimer()->isActive());
    EXPECT_EQ(main.pollTimer()->interval(), 600000);
    // The old countdown had at most 30000 ms left, so a larger remainder can only come from the
    // new interval.
    EXPECT_GT(main.pollTimer()->remainingTime(), 30000) << "the countdown started again";

    // A later page with update_time keeps the running timer running at the new interval.
    m_root->values().set("update_time", "15000");
    main.pageParsed();
    EXPECT_TRUE(main.pollTimer()->isActive());
    EXPECT_EQ(main.pollTimer()->interval(), 15000);
}

TEST_F(ShellTest, IndicatorTickAppliesConnectionStates) {
    startProgram();
    MainWindow& main = window();
    StatusPanel* status = main.statusPanel();
    // The callbacks capture these by reference, so each tick sees the numbers the loop has just
    // stored.
    int forum = 0;
    int chat = 0;
    main.setForumConnectionState([&] { return forum; });
    main.setChatConnectionState([&] { return chat; });
    QSignalSpy forumSwitched(status->forumConnectedLight(), &IndicatorLight::switched);

    struct Step {
        int forum, chat;
        bool forumOn, chatOn;
    };
    // Zero means off. For the chat -1 still lights the lamp, while the forum has no negative row
    // here.
    const Step steps[] = {
        {1, 0, true, false},  {1, 0, true, false},  {2, 1, true, true},
        {0, -1, false, true}, {0, 0, false, false},
    };
    for (const auto& s : steps) {
        forum = s.forum;
        chat = s.chat;
        main.indicatorTick();
        EXPECT_EQ(status->forumConnectedLight()->isOn(), s.forumOn);
        EXPECT_EQ(status->chatConnectedLight()->isOn(), s.chatOn);
    }
    // The forum light goes on in the first step, stays on through the state change from 1 to 2,
    // and goes off in the fourth: two switches in five ticks.
    EXPECT_EQ(forumSwitched.count(), 2) << "only real changes are reported";
}

TEST_F(ShellTest, AvailabilityLightsAndTheLoginButton) {
    startProgram();
    MainWindow& main = window();
    StatusPanel* status = main.statusPanel();
    QSignalSpy login(&main, &MainWindow::loginClicked);
    QSignalSpy service(&main, &MainWindow::serviceClicked);

    main.switchChatAvailableOn();
    EXPECT_TRUE(status->chatAvailableLight()->isOn());
    EXPECT_FALSE(status->loginButton()->isEnabled()) << "only the forum light is followed";

    main.switchForumAvailableOn();
    EXPECT_TRUE(status->forumAvailableLight()->isOn());
    EXPECT_TRUE(status->loginButton()->isEnabled());
    EXPECT_EQ(status->loginButton()->toolTip(), QStringLiteral("войти в систему")) << "nothing to wait for";
    status->loginButton()->click();
    EXPECT_EQ(login.count(), 1);

    // The light is switched directly, not through the main window, so the button must follow the
    // light itself.
    status->forumAvailableLight()->setOn(false);
    EXPECT_FALSE(status->loginButton()->isEnabled());
    EXPECT_EQ(status->loginButton()->toolTip(),
              QStringLiteral("войти в систему (ждёт первого ответа форума)"));

    // A disabled button ignores click(), so the count below also shows that the service button is
    // enabled by then.
    main.enableService();
    status->serviceButton()->click();
    EXPECT_EQ(service.count(), 1);
}

TEST_F(ShellTest, NewMessageTickChecksThenSetsTheTrayTip) {
    startProgram();
    MainWindow& main = window();
    EXPECT_TRUE(m_tray->toolTip().isEmpty()) << "empty until the first tick";
    int checks = 0;
    main.setNewMessageCheck([&] {
        ++checks;
        // From the second check on the tip is already set by the tick before, so only the first
        // one can show the order.
        EXPECT_TRUE(m_tray->toolTip().isEmpty() || checks > 1) << "the check runs first";
    });
    main.newMessageTick();
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(m_tray->toolTip(), QStringLiteral("relquill v0.2.0"));
}

// The three timers reach their ticks: each runs here with a short interval, and the test waits for what
// its tick does.
TEST_F(ShellTest, TheMainWindowsTimersDriveTheirTicks) {
    startProgram();
    MainWindow& main = window();
    ASSERT_TRUE(main.indicatorTimer()->isActive());
    ASSERT_TRUE(main.newMessageTimer()->isActive());
    ASSERT_FALSE(main.pollTimer()->isActive()) << "polling waits for the first page";

    main.setForumConnectionState([] { return 1; });
    main.setChatConnectionState([] { return 1; });
    main.indicatorTimer()->setInterval(1);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return main.statusPanel()->forumConnectedLight()->isOn() &&
               main.statusPanel()->chatConnectedLight()->isOn();
    }));

    int checks = 0;
    main.setNewMessageCheck([&] { ++checks; });
    main.newMessageTimer()->setInterval(1);
    // Two checks prove that the timer repeats. They also mean the first tick ran to its end, so
    // the tip set after its check can be read below.
    EXPECT_TRUE(QTest::qWaitFor([&] { return checks >= 2; }));
    EXPECT_EQ(m_tray->toolTip(), QStringLiteral("relquill v0.2.0"));

    // Only the ticks are counted here: no request goes to a forum.
    QObject::disconnect(&main, &MainWindow::pollRequested, nullptr, nullptr);
    // Made after the disconnect, which drops every connection of the signal and would have cut off
    // the spy as well.
    QSignalSpy polls(&main, &MainWindow::pollRequested);
    // On the stopped timer this only stores the interval; pageParsed() then starts it and, with no
    // update_time set, keeps the 1.
    main.intervalChosen(1);
    main.pageParsed();
    EXPECT_TRUE(QTest::qWaitFor([&] { return polls.count() >= 2; }));
}

} // namespace
} // namespace relquill::test
