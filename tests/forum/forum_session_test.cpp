#include "forum/forum_session.h"

#include "core/named_values.h"
#include "forum/forum_requests.h"
#include "forum/login_fields.h"
#include "support/fake_platform.h"
#include "support/test_forum/test_forum.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

namespace relquill {
namespace {

using test::FakeMessageBoxes;
using test::TestForum;

const QString kNoFormId = QString::fromUtf8("Не могу получить рефер.\r\nНет доступа к серверу или\r\nсервак "
                                            "вообще сейчас лежит...\r\nСтоит проверить брендмауэр\r\nили "
                                            "попытаться зайти позднее. ");
const QString kNoSessionId =
    QString::fromUtf8("Не могу получить SID\r\nНеправильно введено имя\r\nпользователя или пароль?");

struct Fields : LoginFields {
    QString user = QStringLiteral("member");
    QString pass = QStringLiteral("secret");
    int reads = 0;
    QString userName() const override {
        ++const_cast<Fields*>(this)->reads;
        return user;
    }
    QString password() const override { return pass; }
};

// A session against a running test forum, with every event it raises written down in order.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(forum.listen());
        values.set("host", "127.0.0.1");
        values.set("port", forum.port());
        values.set("https", "0");
        QObject::connect(&session, &ForumSession::loggedIn,
                         [this](const QString& name) { events << QStringLiteral("logged in ") + name; });
        QObject::connect(
            &session, &ForumSession::figures,
            [this](const QString& name, const QString& up, const QString& down, const QString& ratio) {
                events << QStringLiteral("figures %1|%2|%3|%4").arg(name, up, down, ratio);
            });
        QObject::connect(&session, &ForumSession::pageParsed,
                         [this] { events << QStringLiteral("page parsed"); });
    }
    bool waitForPages(int count, int timeoutMs = 8000) {
        return QTest::qWaitFor([&] { return events.count(QStringLiteral("page parsed")) >= count; },
                               timeoutMs);
    }
    QByteArrayList requestLines() const {
        QByteArrayList lines;
        for (const auto& request : forum.requests())
            lines << request.method + ' ' + request.target;
        return lines;
    }

    TestForum forum;
    NamedValues values;
    FakeMessageBoxes boxes;
    Fields fields;
    ForumSession session{values, boxes, fields};
    QStringList events;
};

TEST_F(SessionTest, LogsInAndReadsThePage) {
    forum.setMessages(2, 5);
    session.logIn();
    EXPECT_EQ(values.get("step"), Value(0));
    ASSERT_TRUE(waitForPages(1));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(events,
              (QStringList{"logged in member", "figures member|12.5 GB|3.1 GB|4.032", "page parsed"}));
    EXPECT_EQ(requestLines(),
              (QByteArrayList{"GET /ucp.php?mode=login", "POST /ucp.php?sid=f0rm1d",
                              "GET /index.php?sid=5e5510n1d", "GET /portal.php?&sid=5e5510n1d"}));
    // Byte for byte what the builders make, all on one kept-alive connection.
    const auto& sent = forum.requests();
    EXPECT_EQ(sent[0].bytes.toStdString(), logInPageRequest());
    EXPECT_EQ(sent[1].bytes.toStdString(), logInSubmissionRequest("member", "secret", "f0rm1d"));
    EXPECT_EQ(sent[2].bytes.toStdString(), forumIndexRequest("5e5510n1d"));
    EXPECT_EQ(sent[3].bytes.toStdString(), forumPageRequest("portal.php?", "5e5510n1d"));
    for (const auto& request : sent)
        EXPECT_EQ(request.connection, 1);
    EXPECT_EQ(values.text("refer_sid"), "f0rm1d");
    EXPECT_EQ(values.text("sid"), "5e5510n1d");
    EXPECT_EQ(values.get("step"), Value(3));
    EXPECT_EQ(session.newMessages(), QStringLiteral("2/5"));
    EXPECT_EQ(values.text("chat_username"), "member");
    EXPECT_EQ(session.connected(), 1);

    // A poll reads the page again with the same session id; figures follow the forum.
    events.clear();
    forum.setFigures(QStringLiteral("13 GB"), QStringLiteral("4 GB"), QStringLiteral("3.25"));
    forum.setMessages(0, 4);
    session.poll();
    ASSERT_TRUE(waitForPages(1));
    EXPECT_EQ(events, (QStringList{"logged in member", "figures member|13 GB|4 GB|3.25", "page parsed"}));
    EXPECT_EQ(requestLines().last(), "GET /portal.php?&sid=5e5510n1d");
    EXPECT_EQ(session.newMessages(), QStringLiteral("0/4"));
}

// "выйти из аккаунта" in the middle of a poll: the reply on its way is dropped, the session's id and the
// member's figures are gone, and a log-in afterwards starts from nothing.
TEST_F(SessionTest, LogOutEndsTheSessionAndDropsAReplyOnItsWay) {
    forum.setMessages(2, 5);
    EXPECT_FALSE(session.isLoggedIn());
    session.logIn();
    ASSERT_TRUE(waitForPages(1));
    EXPECT_TRUE(session.isLoggedIn());
    QSignalSpy loggedOut(&session, &ForumSession::loggedOut);

    events.clear();
    session.poll();
    session.logOut();
    EXPECT_EQ(loggedOut.count(), 1);
    EXPECT_FALSE(session.isLoggedIn());
    EXPECT_EQ(session.connected(), 0);
    for (const char* name : {"sid", "refer_sid", "msg"})
        EXPECT_EQ(values.text(name), "") << name;
    EXPECT_EQ(session.newMessages(), QString());
    QTest::qWait(200);
    EXPECT_EQ(events, QStringList{}) << "the poll's reply is not read";

    // The next log-in knows nothing of the last one: a page without the upload figure shows none (a
    // session that goes on keeps the figure read before).
    forum.setUploadShown(false);
    session.logIn();
    ASSERT_TRUE(waitForPages(1));
    EXPECT_TRUE(session.isLoggedIn());
    EXPECT_EQ(events.filter(QStringLiteral("figures")),
              QStringList{QStringLiteral("figures member||3.1 GB|4.032")});
}

TEST_F(SessionTest, WrongPasswordShowsTheSidBoxAndClosesAndTheNextLogInStartsOver) {
    fields.pass = QStringLiteral("wrong");
    bool openWhileShown = false;
    boxes.onShow = [&] { openWhileShown = session.connected() == 1; };
    session.logIn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.shown.empty(); }, 5000));
    EXPECT_EQ(boxes.shown[0].text, kNoSessionId);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(boxes.shown[0].icon, MessageBoxes::Icon::Error);
    EXPECT_FALSE(boxes.shown[0].question);
    EXPECT_TRUE(openWhileShown); // closed only once the member has closed the box
    EXPECT_EQ(session.connected(), 0);
    EXPECT_TRUE(events.isEmpty());
    // The password is read from the fields when the submission is built, not when log in arrives.
    fields.pass = QStringLiteral("secret");
    forum.clearRequests();
    session.logIn();
    ASSERT_TRUE(waitForPages(1));
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(requestLines().size(), 4);
    EXPECT_EQ(requestLines()[1], "POST /ucp.php?sid=f0rm1d");
}

// Each log-in ends once, in success or failure, and only a log-in's own session id and page count: a
// poll with the session id of an earlier log-in says nothing about a failed one, nor do later polls.
TEST_F(SessionTest, EachLogInEndsOnceAndOnlyItsOwnPageCounts) {
    QSignalSpy succeeded(&session, &ForumSession::logInSucceeded);
    QSignalSpy failed(&session, &ForumSession::logInFailed);
    session.logIn();
    ASSERT_TRUE(waitForPages(1));
    EXPECT_EQ(succeeded.count(), 1);
    session.poll();
    ASSERT_TRUE(waitForPages(2));
    EXPECT_EQ(succeeded.count(), 1) << "a poll is no log-in";

    fields.pass = QStringLiteral("wrong");
    session.logIn();
    ASSERT_TRUE(failed.wait(5000));
    session.poll(); // the earlier session id still reads the member's page
    ASSERT_TRUE(waitForPages(3));
    EXPECT_EQ(events.filter(QStringLiteral("logged in")).size(), 3);
    EXPECT_EQ(succeeded.count(), 1);
    EXPECT_EQ(failed.count(), 1);

    // A session id given, but the page shows nobody logged in.
    fields.pass = QStringLiteral("secret");
    forum.setFault(TestForum::Fault::ExpiredSession);
    session.logIn();
    ASSERT_TRUE(failed.wait(5000));
    EXPECT_EQ(succeeded.count(), 1);
    EXPECT_EQ(boxes.shown.size(), 1U) << "only the wrong password was told";
}

TEST_F(SessionTest, ASilentForumShowsTheReferBox) {
    forum.setFault(TestForum::Fault::Silent);
    session.logIn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return forum.requests().size() == 1; }, 3000));
    QTest::qWait(1200);
    EXPECT_TRUE(boxes.shown.empty()) << "the answer is waited for longer than a second";
    session.transport().giveUpWaiting();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.shown.empty(); }, 3000));
    EXPECT_EQ(boxes.shown[0].text, kNoFormId);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(session.connected(), 0);
    EXPECT_EQ(fields.reads, 0);
}

TEST_F(SessionTest, TwoHiddenSidFieldsSendOneSubmissionWithTheFirst) {
    forum.setTwoFormIds(true);
    session.logIn();
    ASSERT_TRUE(waitForPages(1));
    EXPECT_EQ(requestLines(),
              (QByteArrayList{"GET /ucp.php?mode=login", "POST /ucp.php?sid=f0rm1d",
                              "GET /index.php?sid=5e5510n1d", "GET /portal.php?&sid=5e5510n1d"}));
    EXPECT_EQ(values.text("refer_sid"), "f0rm1d");
    EXPECT_EQ(events,
              (QStringList{"logged in member", "figures member|12.5 GB|3.1 GB|4.032", "page parsed"}));
}

TEST_F(SessionTest, ASecondLogInRunsTheWholeSequenceAgain) {
    session.logIn();
    ASSERT_TRUE(waitForPages(1));
    forum.clearRequests();
    session.logIn();
    ASSERT_TRUE(waitForPages(2));
    EXPECT_EQ(requestLines().size(), 4);
    EXPECT_EQ(forum.requests().at(0).connection, 2); // log in closes the old connection first
}

TEST_F(SessionTest, FaultyPagesKeepWhatWasReadAndNeverStopThePolling) {
    session.logIn();
    ASSERT_TRUE(waitForPages(1));
    forum.setMessages(1, 1);
    struct Case {
        TestForum::Fault fault;
        QStringList events;
        const char* messages;
    };
    const Case cases[] = {
        {TestForum::Fault::ExpiredSession, {"figures member|12.5 GB|3.1 GB|4.032", "page parsed"}, "0/0"},
        {TestForum::Fault::NoMarkers, {"figures member|12.5 GB|3.1 GB|4.032", "page parsed"}, "0/0"},
        {TestForum::Fault::TwoParts,
         {"logged in member", "figures member|12.5 GB|3.1 GB|4.032", "page parsed"},
         "1/1"},
        {TestForum::Fault::Huge,
         {"logged in member", "figures member|12.5 GB|3.1 GB|4.032", "page parsed"},
         "1/1"},
    };
    for (const Case& c : cases) {
        forum.setMessages(0, 0);
        session.poll();
        ASSERT_TRUE(waitForPages(1)); // a normal page first
        events.clear();
        forum.setMessages(1, 1);
        forum.setFault(c.fault);
        session.poll();
        ASSERT_TRUE(waitForPages(1, 10000)) << static_cast<int>(c.fault);
        EXPECT_EQ(events.mid(0, 3), c.events) << static_cast<int>(c.fault);
        EXPECT_EQ(session.newMessages(), QString::fromLatin1(c.messages)) << static_cast<int>(c.fault);
        forum.setFault(TestForum::Fault::None);
        // Let a late report of this poll go by before the next case.
        QTest::qWait(1100);
        events.clear();
    }
}

// A hostile forum's log-in page or log-in answer may hold any number of id blocks, or an id with line
// breaks that would become header lines of the next request.
TEST_F(SessionTest, IdBlocksOfAReplySteerOneRequestAtMostAndOnlyCleanIds) {
    const QByteArray formField = "<input type=\"hidden\" name=\"sid\" value=\"";
    const QByteArray redirect = "url=http://127.0.0.1/index.php?sid=";
    const QByteArray injected = "f0rm1d\r\nX-Injected: 1\r\n";
    const auto blocks = [](const QByteArray& marker, int count) {
        QByteArray reply;
        for (int i = 0; i < count; ++i)
            reply += marker + "id" + QByteArray::number(i) + "\" />\n";
        return reply;
    };
    const QByteArray kLogInPage = "GET /ucp.php?mode=login";
    const QByteArray kLogInAnswer = "POST /ucp.php";
    struct Case {
        const char* name;
        QByteArray hostileRequest; // the request the hostile page answers
        QByteArray page;
        QByteArrayList requests; // every request of the log-in
        const QString* box;      // the failure box, if the log-in stops
    };
    const Case cases[] = {
        {"10 000 form ids",
         kLogInPage,
         blocks(formField, 10000),
         {kLogInPage, "POST /ucp.php?sid=id0", "GET /index.php?sid=5e5510n1d",
          "GET /portal.php?&sid=5e5510n1d"},
         nullptr},
        {"10 000 session ids",
         kLogInAnswer,
         blocks(redirect, 10000),
         {kLogInPage, "POST /ucp.php?sid=f0rm1d", "GET /index.php?sid=id0", "GET /portal.php?&sid=id0"},
         nullptr},
        {"CR LF in the only form id", kLogInPage, formField + injected + "\" />", {kLogInPage}, &kNoFormId},
        {"CR LF in the only session id",
         kLogInAnswer,
         redirect + injected + "\" />",
         {kLogInPage, "POST /ucp.php?sid=f0rm1d"},
         &kNoSessionId},
        {"a clean form id after a dirty one",
         kLogInPage,
         formField + injected + "\" />" + formField + "f0rm1d\" />",
         {kLogInPage, "POST /ucp.php?sid=f0rm1d", "GET /index.php?sid=5e5510n1d",
          "GET /portal.php?&sid=5e5510n1d"},
         nullptr},
        {"a 65-character form id",
         kLogInPage,
         formField + QByteArray(65, 'a') + "\" />",
         {kLogInPage},
         &kNoFormId},
    };
    for (const Case& c : cases) {
        TestForum hostile;
        ASSERT_TRUE(hostile.listen());
        values.set("port", hostile.port());
        hostile.setPageFor(c.hostileRequest, c.page);
        boxes.shown.clear();
        events.clear();
        session.logIn();
        if (c.box) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.shown.empty(); }, 8000)) << c.name;
            EXPECT_EQ(boxes.shown[0].text, *c.box) << c.name;
        } else {
            ASSERT_TRUE(waitForPages(1)) << c.name;
            EXPECT_TRUE(boxes.shown.empty()) << c.name;
        }
        QByteArrayList lines;
        for (const auto& request : hostile.requests()) {
            lines << request.method + ' ' + request.target;
            EXPECT_FALSE(request.bytes.contains("X-Injected")) << c.name;
        }
        EXPECT_EQ(lines, c.requests) << c.name;
    }
}

// Pages fed straight to the page reading, as the transport would report them.
class PageReadingTest : public SessionTest {
protected:
    void read(const QByteArray& page) {
        values.set("step", 3);
        session.handleReply(TestForum::httpResponse(page) + "\r\n");
    }
};

TEST_F(PageReadingTest, MessagesZeroNewFourUnread) {
    forum.setMessages(0, 4);
    read(forum.portalPage());
    EXPECT_EQ(session.newMessages(), QStringLiteral("0/4"));
    EXPECT_EQ(values.text("msg"), "0/4");
}

TEST_F(PageReadingTest, AMissingUploadMarkerKeepsTheUploadFigureOnly) {
    read(forum.portalPage());
    forum.setUploadShown(false);
    forum.setFigures(QStringLiteral("99 GB"), QStringLiteral("5 GB"), QStringLiteral("1.5"));
    events.clear();
    read(forum.portalPage());
    EXPECT_EQ(events, (QStringList{"logged in member", "figures member|12.5 GB|5 GB|1.5", "page parsed"}));
}

TEST_F(PageReadingTest, BytesThatAreNotUtf8AndAZeroByte) {
    forum.setMemberName(QStringLiteral("Вася"));
    read(forum.portalPage());
    forum.setFault(TestForum::Fault::BadBytes);
    forum.setFigures(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"));
    forum.setMessages(7, 7);
    events.clear();
    read(forum.portalPage());
    // The page ends at the zero byte: the messages and the name after it are not seen.
    EXPECT_EQ(events, (QStringList{QString::fromUtf8("figures Вася|1|2|3?"
                                                     "?("),
                                   "page parsed"}));
    EXPECT_EQ(session.newMessages(), QStringLiteral("0/0"));
    EXPECT_EQ(values.text("chat_username"), "Вася");
}

TEST_F(PageReadingTest, EmptyRepliesPerStep) {
    // Step 0 and 1 complain, step 2 advances, step 3 reports what it had.
    values.set("step", 0);
    session.handleReply({});
    values.set("step", 1);
    session.handleReply({});
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, kNoFormId);
    EXPECT_EQ(boxes.shown[1].text, kNoSessionId);
    values.set("step", 2);
    session.handleReply({});
    EXPECT_EQ(values.get("step"), Value(1)); // the step count moved on from 0 and sent the submission
    EXPECT_EQ(fields.reads, 1);
    values.set("step", 3);
    session.handleReply({});
    EXPECT_EQ(events, (QStringList{"figures |||", "page parsed"}));
}

TEST_F(PageReadingTest, RepliesArrivingWhileAFailureBoxIsOpenAreLeftAlone) {
    // The real box runs the event loop, so the transport may report again while it waits: neither a
    // second box nor a step forward may come of it.
    const QByteArray formIdPage =
        TestForum::httpResponse("<input type=\"hidden\" name=\"sid\" value=\"f0rm1d\">");
    int reentries = 0;
    boxes.onShow = [&] {
        if (reentries++ > 0)
            return;
        values.set("step", 0);
        session.handleReply({});
        session.handleReply(formIdPage);
    };
    values.set("step", 0);
    session.handleReply({});
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(values.get("step"), Value(0));
    EXPECT_EQ(values.text("refer_sid"), "");
    EXPECT_EQ(fields.reads, 0);
}

TEST_F(PageReadingTest, TheStepCountWrapsWithoutSending) {
    // Three index replies in a row take the count 0 -> 1 -> 2 -> 3, the fourth wraps to 0 silently.
    forum.setFault(TestForum::Fault::Silent);
    for (int i = 0; i < 4; ++i) {
        values.set("step", 2);
        session.handleReply({});
    }
    EXPECT_EQ(values.get("step"), Value(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return forum.requests().size() == 3; }, 2000));
    QTest::qWait(200);
    EXPECT_EQ(forum.requests().size(), 3);
}

TEST_F(PageReadingTest, EveryPollEndsFreshOrFailedWithItsReason) {
    QStringList outcomes;
    QObject::connect(&session, &ForumSession::pollSucceeded, [&] { outcomes << QStringLiteral("fresh"); });
    QObject::connect(&session, &ForumSession::pollFailed, [&](const QString& why) { outcomes << why; });
    const QByteArray guestPage = QStringLiteral("<p>Вы не авторизованы.</p>").toUtf8();
    const QByteArray noNameYet = QStringLiteral("<p>Форум временно недоступен.</p>").toUtf8();
    struct Case {
        const char* what;
        QByteArray reply; // fed as it stands
        const char* outcome;
    };
    const Case cases[] = {
        {"no markers before any name", TestForum::httpResponse(noNameYet), "на странице нет данных"},
        {"the portal page", TestForum::httpResponse(forum.portalPage()), "fresh"},
        {"nothing came back", {}, "нет ответа"},
        {"no name where one was read", TestForum::httpResponse(guestPage), "не выполнен вход"},
        {"the portal page again", TestForum::httpResponse(forum.portalPage()), "fresh"},
        {"the log-in form", TestForum::httpResponse(forum.logInPage()), "не выполнен вход"},
    };
    for (const Case& c : cases) {
        outcomes.clear();
        values.set("step", 3);
        session.handleReply(c.reply);
        EXPECT_EQ(outcomes, QStringList{QString::fromUtf8(c.outcome)}) << c.what;
    }
}

TEST_F(SessionTest, APollThatCannotConnectFailsAsRefused) {
    session.logIn();
    ASSERT_TRUE(waitForPages(1));
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 unusedPort = closed.serverPort();
    closed.close();
    forum.closeConnections();
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.connected() == 0; }, 2000));
    values.set("port", unusedPort);
    QSignalSpy failed(&session, &ForumSession::pollFailed);
    session.poll();
    ASSERT_TRUE(failed.wait(4000));
    EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("соединение отклонено"));
}

// The forum's pages as the step machine reads them, with time moved by hand.
class RelogInTest : public PageReadingTest {
protected:
    void SetUp() override {
        PageReadingTest::SetUp();
        session.setClock([this] { return now; });
        values.set("password", "secret"); // saved
        read(forum.portalPage());         // the member's name has been seen
    }
    // True when the page made the session start a log-in of its own.
    bool logsInAgain(const QByteArray& page) {
        read(page);
        return values.get("step") == Value(0);
    }
    qint64 now = 1'000'000;
    const QByteArray guestPage = QStringLiteral("<p>Вы не авторизованы.</p>").toUtf8();
};

TEST_F(RelogInTest, ALoggedOutPageLogsInAgainAtMostOnceInFiveMinutes) {
    struct Step {
        const char* what;
        qint64 later;
        bool passwordSaved;
        bool logInForm; // else the guest page
        bool logsIn;
    };
    const Step steps[] = {
        {"the first logged-out page", 0, true, false, true},
        {"at once again", 0, true, false, false},
        {"the log-in form just before five minutes", ForumSession::kRelogInGapMs - 1, true, true, false},
        {"five minutes after the first", 1, true, true, true},
        {"five more minutes, no saved password", ForumSession::kRelogInGapMs, false, false, false},
        {"with the password saved again", 0, true, false, true},
    };
    for (const Step& step : steps) {
        now += step.later;
        values.set("password", step.passwordSaved ? "secret" : "");
        EXPECT_EQ(logsInAgain(step.logInForm ? forum.logInPage() : guestPage), step.logsIn) << step.what;
    }
    // A page that shows the member keeps the session as it is.
    now += ForumSession::kRelogInGapMs;
    EXPECT_FALSE(logsInAgain(forum.portalPage()));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(SessionTest, AnExpiredSessionLogsInAgainAndOnlyAFailureIsTold) {
    struct Case {
        const char* what;
        const char* forumPassword;
        std::size_t boxes;
    };
    const Case cases[] = {{"accepted", "secret", 0}, {"password changed on the forum", "changed", 1}};
    qint64 now = 0;
    session.setClock([&] { return now; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        now += ForumSession::kRelogInGapMs;
        boxes.shown.clear();
        forum.setFault(TestForum::Fault::None);
        forum.setCredentials(QStringLiteral("member"), QStringLiteral("secret"));
        values.set("password", "secret");
        QSignalSpy pages(&session, &ForumSession::pageParsed);
        session.logIn();
        ASSERT_TRUE(pages.wait(8000));
        forum.clearRequests();
        forum.setFault(TestForum::Fault::ExpiredSession);
        forum.setCredentials(QStringLiteral("member"), QString::fromUtf8(c.forumPassword));
        session.poll();
        // The poll's page shows a guest: the log-in page, the submission, and (when accepted) on.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return forum.requests().size() >= 3 || !boxes.shown.empty(); }, 10000));
        QTest::qWait(200);
        EXPECT_EQ(requestLines().mid(0, 3),
                  (QByteArrayList{"GET /portal.php?&sid=5e5510n1d", "GET /ucp.php?mode=login",
                                  "POST /ucp.php?sid=f0rm1d"}));
        if (c.boxes == 0)
            ASSERT_TRUE(QTest::qWaitFor([&] { return forum.requests().size() == 5; }, 8000));
        else
            ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.shown.empty(); }, 8000));
        EXPECT_EQ(boxes.shown.size(), c.boxes);
        if (c.boxes != 0) {
            EXPECT_EQ(boxes.shown[0].text, kNoSessionId);
        }
        // The page after that log-in still shows a guest: within five minutes nothing more is sent.
        QTest::qWait(1500);
        EXPECT_LE(forum.requests().size(), 5);
    }
}

} // namespace
} // namespace relquill
