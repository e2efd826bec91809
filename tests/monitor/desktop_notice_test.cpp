/*
 * Checks how word of a new message gets to the user, layer by layer: the rule that picks between
 * the program's popup and the desktop's notices, the notice object that follows it and falls back
 * to the popup, and the notifier that talks to a notification service over D-Bus. The upper layers
 * run on fakes whose answers the test triggers by hand. The D-Bus tests use a private bus, where
 * answers come in through the event loop, so they wait for a signal or for isAvailable() before
 * they judge.
 */
#include "core/named_values.h"
#include "monitor/new_message_notice.h"
#include "monitor/new_message_popup.h"
#include "monitor/notice_way.h"
#include "platform/dbus_desktop_notifier.h"
#include "support/fake_platform.h"
#include "support/test_notifications/test_notification_service.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace relquill;

TEST(NoticeWay, TheSettingChoosesWhereAServiceIsThere) {
    struct Case {
        const char* setting;
        // Whether the popup can be put where the program wants it, as the rows marked X11 and
        // Wayland show.
        bool placeable;
        bool service;
        NoticeWay way;
    };
    // A missing service settles it for the popup. Otherwise a known word decides, with case and
    // outer spaces ignored, and empty or unknown text follows placeable: "sometimes" gives System
    // when placeable is false and Popup when it is true.
    const Case cases[] = {
        {"", true, true, NoticeWay::Popup},   // X11: the popup, as always
        {"", false, true, NoticeWay::System}, // Wayland: the desktop's notices
        {"", false, false, NoticeWay::Popup}, // no service: the popup whatever else
        {"system", true, true, NoticeWay::System},
        {" SYSTEM ", true, true, NoticeWay::System},
        {"system", false, false, NoticeWay::Popup},
        {"popup", false, true, NoticeWay::Popup},
        {"sometimes", false, true, NoticeWay::System},
        {"sometimes", true, true, NoticeWay::Popup},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseNoticeWay(c.setting, c.placeable, c.service), c.way)
            << c.setting << c.placeable << c.service;
}

namespace {

struct NoticeFixture : ::testing::Test {
    NamedValues values;
    // One player serves both the popup and the notice, so its list catches a sound from either.
    test::FakeSoundPlayer sound;
    test::FakeDesktopNotifier notifier;
    NewMessagePopup popup{values, sound};
    NewMessageNotice notice{values, popup, notifier, sound};

    // The notice quotes this value: 2/5 turns up in the last line of its body.
    void SetUp() override { values.set("msg", Value("2/5")); }
};

} // namespace

TEST_F(NoticeFixture, ASystemNoticeCarriesThePopupsTextAndSoundsOnceShown) {
    notifier.available = true;
    // The popup could be placed here (true), so the setting alone turns the choice to the desktop.
    notice.setPreference(QStringLiteral("system"), true);
    notice.announce();
    ASSERT_EQ(notifier.notices.size(), 1u);
    EXPECT_EQ(notifier.notices[0].summary, QStringLiteral("Tarnhall"));
    EXPECT_EQ(notifier.notices[0].body, QStringLiteral("У Вас новое сообщение!\nВсего новых: 2/5"));
    EXPECT_FALSE(popup.isVisible());
    EXPECT_TRUE(sound.played.isEmpty()); // not before the desktop took it
    // The sound hangs on the desktop's answer, not on announce(), because a notice that is refused
    // goes to the popup instead.
    notifier.answerShown();
    EXPECT_EQ(sound.played, QStringList{QStringLiteral("sounds/incoming.wav")});

    QSignalSpy inbox(&notice, &NewMessageNotice::openInbox);
    notifier.invokeOpen();
    EXPECT_EQ(inbox.count(), 1);
}

TEST_F(NoticeFixture, ThePopupStandsInWhenTheServiceIsMissingOrRefuses) {
    // With a service these arguments would choose the desktop, so only its absence brings up the
    // popup.
    notice.setPreference(QStringLiteral("system"), false);
    notice.announce(); // no service
    EXPECT_TRUE(notifier.notices.empty());
    EXPECT_TRUE(popup.isVisible());
    popup.foldAway();
    // Steps the folding by hand to its end. A popup left over from the first announcement would
    // make the visibility check after the refusal pass for the wrong reason.
    while (popup.isFolding())
        popup.animationStep();

    // No new setPreference() is needed: announce() asks for the service each time, so one that
    // turns up later is used for the next notice.
    notifier.available = true;
    notice.announce();
    ASSERT_EQ(notifier.notices.size(), 1u);
    notifier.answerFailed();
    EXPECT_TRUE(popup.isVisible());

    QSignalSpy inbox(&notice, &NewMessageNotice::openInbox);
    QTest::mouseClick(&popup, Qt::LeftButton);
    EXPECT_EQ(inbox.count(), 1);
}

namespace {

// The real notifier against a notification service on a private bus.
struct DbusNoticeFixture : ::testing::Test {
    // Declared first so that the bus outlives both connections and the service. Notifier and
    // service get a connection each and so talk over the bus as two programs would.
    test::PrivateBus bus;
    QDBusConnection client = bus.connect(QStringLiteral("notice-client"));
    QDBusConnection server = bus.connect(QStringLiteral("notice-server"));
    test::TestNotificationService service{server};

    void SetUp() override {
        if (!bus.isRunning() || !client.isConnected())
            GTEST_SKIP() << "no dbus-daemon on this machine";
    }
};

} // namespace

TEST_F(DbusNoticeFixture, NotifiesOverTheBusAndFollowsOnlyItsOwnNotices) {
    ASSERT_TRUE(service.registerService());
    DbusDesktopNotifier notifier(client);
    // Whether a service is there is learnt from the bus's answers, so it shows only after the
    // event loop has run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.isAvailable(); }));

    QSignalSpy shown(&notifier, &DesktopNotifier::shown);
    QSignalSpy opened(&notifier, &DesktopNotifier::openRequested);
    // The body carries what needs changing on the way: tags and an ampersand, which must arrive
    // escaped, and "\r\n", which must arrive as "\n".
    notifier.notify(QStringLiteral("Tarnhall"),
                    QStringLiteral("У Вас <b>новое</b> & сообщение!\r\nВсего новых: 1/1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.count() == 1; }));
    ASSERT_EQ(service.calls.size(), 1u);
    const auto& call = service.calls[0];
    EXPECT_EQ(call.appName, QStringLiteral("relquill"));
    EXPECT_EQ(call.appIcon, QStringLiteral("relquill"));
    EXPECT_EQ(call.summary, QStringLiteral("Tarnhall"));
    // Plain text even for services that read markup in the body.
    EXPECT_EQ(call.body, QStringLiteral("У Вас &lt;b&gt;новое&lt;/b&gt; &amp; сообщение!\nВсего новых: 1/1"));
    // A click on the notice itself ("default") opens the inbox as the button does.
    EXPECT_EQ(call.actions, (QStringList{QStringLiteral("default"), QStringLiteral("Открыть"),
                                         QStringLiteral("open"), QStringLiteral("Открыть")}));
    EXPECT_EQ(call.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("relquill"));

    // 1 is the id the service gave to the one notice sent above; the notifier follows actions that
    // carry it.
    service.invokeAction(1, QStringLiteral("open"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.count() == 1; }));
    service.invokeAction(1, QStringLiteral("default"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.count() == 2; }));
    // An old notice from the desktop's history (an earlier run's id) is not followed.
    service.invokeAction(77, QStringLiteral("open"));
    // The right id with an unknown key must not open the inbox either.
    service.invokeAction(1, QStringLiteral("something-else"));
    // A signal that should not come cannot be waited for, so the test gives the bus time to
    // deliver a wrong one.
    QTest::qWait(200);
    EXPECT_EQ(opened.count(), 2);
}

TEST_F(DbusNoticeFixture, JoinsTheBusFromTheEventLoopOrWithTheFirstNotice) {
    ASSERT_TRUE(service.registerService());
    int joins = 0;
    // Takes a function instead of a connection, so the test can count when and how often the bus
    // is joined.
    DbusDesktopNotifier notifier([&] {
        ++joins;
        return client;
    });
    EXPECT_EQ(joins, 0) << "the bus was joined before the event loop ran";
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.isAvailable(); }));
    EXPECT_EQ(joins, 1);

    DbusDesktopNotifier early([&] {
        ++joins;
        return client;
    });
    QSignalSpy shown(&early, &DesktopNotifier::shown);
    // No event loop has run since this notifier was built, so notify() itself has to join: the
    // count goes from 1 to 2 before it returns.
    early.notify(QStringLiteral("Tarnhall"), QStringLiteral("x"));
    EXPECT_EQ(joins, 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.count() == 1; }));
    // The event loop has run by now, so the join put off at construction had its chance and found
    // the work done.
    EXPECT_EQ(joins, 2) << "joined twice";
}

TEST_F(DbusNoticeFixture, AServiceThatVanishesOrNeverAnswersFailsWithoutBlocking) {
    ASSERT_TRUE(service.registerService());
    // The answer may take 300 ms, which keeps the wait for the failure below short.
    DbusDesktopNotifier notifier(client, 300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.isAvailable(); }));

    // The service stays on the bus but holds its answers back, so the failure has to come from the
    // time limit.
    service.setAnswering(false);
    QSignalSpy failed(&notifier, &DesktopNotifier::failed);
    notifier.notify(QStringLiteral("Tarnhall"), QStringLiteral("x"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() == 1; }));

    // Giving up the name is enough: the notifier notices it without another notice being sent.
    service.unregisterService();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !notifier.isAvailable(); }));
}

// A service that answers only when the window thread has gone on without it: a notice that waited on
// the window thread for its answer would never get one in time.
TEST_F(DbusNoticeFixture, ANoticeWaitsForALateServiceFromTheEventLoop) {
    ASSERT_TRUE(service.registerService());
    // The limit of 60 s lies well beyond the 20 s wait below, so a timeout cannot stand in for the
    // late answer.
    DbusDesktopNotifier notifier(client, 60000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.isAvailable(); }));

    service.setAnswering(false);
    QSignalSpy shown(&notifier, &DesktopNotifier::shown);
    QSignalSpy failed(&notifier, &DesktopNotifier::failed);
    QTimer later; // the window thread's own work, which answers the call once it has come in
    // True just while notify() is on the stack. If the timer fires then, notify() must be running
    // an event loop inside itself.
    bool insideNotify = false;
    QObject::connect(&later, &QTimer::timeout, [&] {
        EXPECT_FALSE(insideNotify) << "the notice ran an event loop of its own";
        service.answerHeldCalls();
    });
    later.start(10);
    insideNotify = true;
    notifier.notify(QStringLiteral("Tarnhall"), QStringLiteral("x"));
    insideNotify = false;
    // Waits for either signal, so a failure ends the wait at once and is reported by the counts
    // below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.count() + failed.count() > 0; }, 20000));
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(failed.count(), 0);
}

// A service nobody runs yet counts when the bus can start it, as desktops install dunst or mako; with
// neither, the popup stands in.
TEST(DbusNotifier, AServiceTheBusCanStartCountsAsThere) {
    for (const bool activatable : {true, false}) {
        SCOPED_TRACE(activatable ? "activatable" : "not installed");
        // The names the bus offers to start on demand. No service is running in either round, so
        // this list makes the whole difference.
        test::PrivateBus bus(activatable ? QStringList{QStringLiteral("org.freedesktop.Notifications")}
                                         : QStringList{QStringLiteral("org.example.Other")});
        if (!bus.isRunning())
            GTEST_SKIP() << "no dbus-daemon on this machine";
        DbusDesktopNotifier notifier(bus.connect(QStringLiteral("activation-client")));
        if (activatable) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return notifier.isAvailable(); }, 5000));
        } else {
            QTest::qWait(500); // the bus's answers are in by now
            EXPECT_FALSE(notifier.isAvailable());
        }
    }
}

TEST(DbusNotifier, NoBusMeansNoService) {
    // Naming a connection that was never opened yields a disconnected one, which stands for a
    // desktop without a bus.
    DbusDesktopNotifier notifier(QDBusConnection(QStringLiteral("never-connected")));
    QTest::qWait(50);
    EXPECT_FALSE(notifier.isAvailable());
    QSignalSpy failed(&notifier, &DesktopNotifier::failed);
    notifier.notify(QStringLiteral("Tarnhall"), QStringLiteral("x"));
    // Even without a bus the failure is reported by signal, which is what NewMessageNotice needs
    // to bring up the popup.
    EXPECT_TRUE(QTest::qWaitFor([&] { return failed.count() == 1; }));
}
