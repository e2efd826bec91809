// Publishing a topic through the posting form, against a board as strict as the forum's.
#include "forum/topic_publisher.h"

#include "core/named_values.h"
#include "support/test_forum/board_clock.h"
#include "support/test_forum/posting_board.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace relquill {
namespace {

using test::PostingBoard;

// Mixes characters windows-1251 has, such as the dash, with ones it lacks: é, ½, ideographs and an
// emoji beyond 16 bits. They must come back from the board unchanged.
const QString kSubject = QStringLiteral("Amélie — 海洋 ½ 🎬 (2001)");
// The ampersand and <b> show that typed markup characters survive the references used for ½ and 🎬,
// and the line feed tests the change to CRLF.
const QString kMessage = QStringLiteral("[b]Фильм[/b]\nстрока ½ & <b>\n🎬");

// A publisher and a board whose clock the test moves (BoardClock).
class PublisherTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(board.listen());
        // The publisher was built on these values before they were filled, so it has to look up
        // the host and port when it publishes, not when it is constructed.
        values.set("host", "127.0.0.1");
        values.set("port", board.port());
        values.set("https", "0");
        boardClock.drive(board, publisher);
        // Progress and outcomes go into one list, so the tests can compare their order as well as
        // their text.
        QObject::connect(&publisher, &TopicPublisher::progressed,
                         [this](const QString& text) { events << text; });
        QObject::connect(&publisher, &TopicPublisher::published, [this](const QString& address) {
            events << QStringLiteral("published ") + address;
        });
        QObject::connect(&publisher, &TopicPublisher::draftSaved,
                         [this] { events << QStringLiteral("draft"); });
        QObject::connect(&publisher, &TopicPublisher::failed,
                         [this](const QString& reason) { events << QStringLiteral("failed ") + reason; });
        QObject::connect(&publisher, &TopicPublisher::answerLost,
                         [this] { events << QStringLiteral("lost"); });
        QObject::connect(&publisher, &TopicPublisher::sessionEnded,
                         [this] { events << QStringLiteral("session ended"); });
    }

    TopicPublisher::Topic topic(bool withTorrent = true) const {
        TopicPublisher::Topic t;
        t.forumNumber = 12;
        t.subject = kSubject;
        t.message = kMessage;
        if (withTorrent)
            t.torrent = Attachment{"Amélie (2001).torrent", std::string("d8:announce\0\xff", 14)};
        return t;
    }

    // Runs until the publisher has stopped and its last event came.
    QString run(const TopicPublisher::Topic& t) {
        EXPECT_TRUE(publisher.publish(t, QStringLiteral("5e5510n1d")));
        // Spins the event loop, without which no reply or timer would be handled, until the
        // publisher stops or 20 seconds pass.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !publisher.running(); }, 20000));
        // The list is not cleared between runs, so the last entry is the outcome of the latest
        // one.
        return events.isEmpty() ? QString() : events.last();
    }

    // Declared before the publisher, which is constructed from it; members are initialised in this
    // order.
    NamedValues values;
    TopicPublisher publisher{values};
    PostingBoard board;
    test::BoardClock boardClock;
    QStringList events;
};

TEST_F(PublisherTest, PublishesTheTopicWithItsTorrentOnce) {
    const QString address = QStringLiteral("http://127.0.0.1:%1/viewtopic.php?f=12&t=101").arg(board.port());
    EXPECT_EQ(run(topic()), QStringLiteral("published ") + address);
    // The form has to age twice: the page that comes back from the torrent upload holds a form of
    // its own, which must wait again before the topic is sent.
    EXPECT_EQ(events, (QStringList{QStringLiteral("форма…"), QStringLiteral("ожидание формы 2 с…"),
                                   QStringLiteral("торрент…"), QStringLiteral("ожидание формы 2 с…"),
                                   QStringLiteral("отправка…"), QStringLiteral("published ") + address}));
    ASSERT_EQ(board.topics().size(), 1) << board.refusals().join(QLatin1Char(',')).toStdString();
    const PostingBoard::Topic& made = board.topics().first();
    EXPECT_EQ(made.forum, 12);
    EXPECT_EQ(made.subject, kSubject);
    // The message comes back with CRLF line ends and is otherwise what was typed.
    EXPECT_EQ(made.message, QString(kMessage).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
    EXPECT_EQ(made.torrent, QByteArray("d8:announce\0\xff", 14));
    EXPECT_EQ(made.torrentName, QStringLiteral("Amélie (2001).torrent"));
    EXPECT_FALSE(made.draft);
    // One request attaches the torrent and one posts the topic; a third would mean that something
    // was sent twice.
    EXPECT_EQ(board.submissions(), 2);
    EXPECT_TRUE(board.refusals().isEmpty());
}

// A draft ends with its own signal and no address. Without a torrent there is no upload step, so a
// single submission is enough.
TEST_F(PublisherTest, ADraftAndATopicWithoutTorrent) {
    TopicPublisher::Topic draft = topic(false);
    draft.draft = true;
    EXPECT_EQ(run(draft), QStringLiteral("draft"));
    ASSERT_EQ(board.topics().size(), 1);
    EXPECT_TRUE(board.topics().first().draft);
    EXPECT_EQ(board.submissions(), 1);

    // The same publisher starts again after it has finished, and the board now holds the draft and
    // the topic.
    EXPECT_TRUE(run(topic(false)).startsWith(QStringLiteral("published ")));
    EXPECT_EQ(board.topics().size(), 2);
}

// With the helper's ageing off and the board on real time, nothing but the publisher's own timer
// can end the wait. If it fired too soon, the board would note a refusal.
TEST_F(PublisherTest, WaitsForTheFormToAgeOnItsOwnTimer) {
    boardClock.ageForms = false;
    board.setClock([] { return QDateTime::currentSecsSinceEpoch(); });
    EXPECT_TRUE(run(topic(false)).startsWith(QStringLiteral("published ")));
    EXPECT_TRUE(board.refusals().isEmpty()) << board.refusals().join(QLatin1Char(',')).toStdString();
}

TEST_F(PublisherTest, WhatTheBoardRefusesOrNeverAnswers) {
    struct Case {
        PostingBoard::Fault fault;
        QString outcome; // the start of the last event
        int topics;      // what the board holds after it
    };
    // The rows down to OtherHost end with a form or page that cannot be used. DropAttachment ends
    // with no topic, so a release is not posted without its torrent. ClosePost leaves one topic on
    // the board although its answer never came: the outcome is "lost", not "failed", because the
    // topic may well exist.
    const Case cases[] = {
        {PostingBoard::Fault::NoForm, QStringLiteral("failed На странице форума нет формы публикации."), 0},
        {PostingBoard::Fault::NoToken, QStringLiteral("failed В форме публикации нет метки form_token."), 0},
        {PostingBoard::Fault::LogInPage, QStringLiteral("session ended"), 0},
        {PostingBoard::Fault::ErrorBox, QStringLiteral("failed Вы должны указать alert(1)заголовок темы."),
         0},
        {PostingBoard::Fault::Koi8Page, QStringLiteral("failed страница форума в кодировке «koi8-r»"), 0},
        {PostingBoard::Fault::HugePage, QStringLiteral("failed страница форума слишком велика"), 0},
        {PostingBoard::Fault::OtherHost, QStringLiteral("failed форма форума ведёт на другой сайт"), 0},
        {PostingBoard::Fault::DropAttachment, QStringLiteral("failed Форум не принял торрент."), 0},
        {PostingBoard::Fault::ClosePost, QStringLiteral("lost"), 1},
    };
    for (const Case& c : cases) {
        // Each row gets a new publisher and board, so topics and submission counts start from zero
        // and no fault carries over.
        NamedValues caseValues;
        TopicPublisher casePublisher(caseValues);
        PostingBoard caseBoard;
        ASSERT_TRUE(caseBoard.listen());
        caseValues.set("host", "127.0.0.1");
        caseValues.set("port", caseBoard.port());
        caseValues.set("https", "0");
        qint64 clock = 1700000000;
        // The board reads the clock by reference, so the steps taken in the progress handler below
        // reach it at once.
        caseBoard.setClock([&clock] { return clock; });
        caseBoard.setFault(c.fault);
        QString last;
        QObject::connect(&casePublisher, &TopicPublisher::progressed, [&](const QString& text) {
            // Stands in for the wait: three seconds pass on the board's clock, more than the two
            // the publisher announces. The call is queued because the signal comes from inside the
            // publisher, which must finish its own step before it is told that the form is old
            // enough.
            if (text.startsWith(QStringLiteral("ожидание"))) {
                clock += 3;
                QMetaObject::invokeMethod(&casePublisher, &TopicPublisher::formOldEnough,
                                          Qt::QueuedConnection);
            }
        });
        QObject::connect(&casePublisher, &TopicPublisher::failed,
                         [&](const QString& r) { last = "failed " + r; });
        QObject::connect(&casePublisher, &TopicPublisher::answerLost, [&] { last = QStringLiteral("lost"); });
        QObject::connect(&casePublisher, &TopicPublisher::sessionEnded,
                         [&] { last = QStringLiteral("session ended"); });
        QObject::connect(&casePublisher, &TopicPublisher::published,
                         [&](const QString& a) { last = "published " + a; });
        ASSERT_TRUE(casePublisher.publish(topic(), QStringLiteral("5e5510n1d")));
        // A false result means that the publisher hung. For ClosePost it shows that a connection
        // closed without an answer still ends the run.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !casePublisher.running(); }, 20000)) << int(c.fault);
        EXPECT_TRUE(last.startsWith(c.outcome)) << int(c.fault) << " " << last.toStdString();
        EXPECT_EQ(caseBoard.topics().size(), c.topics) << int(c.fault);
        // Never sent again: at most the attachment and one submission.
        EXPECT_LE(caseBoard.submissions(), 2) << int(c.fault);
    }
}

// The board takes the submission but stays silent, so the publisher cannot know whether the topic
// was made. Sending it again could make a second one, hence the outcome "lost" and a count that
// stays at 1.
TEST_F(PublisherTest, ALostAnswerIsNeverSentAgain) {
    board.setFault(PostingBoard::Fault::SilentPost);
    ASSERT_TRUE(publisher.publish(topic(false), QStringLiteral("5e5510n1d")));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return publisher.stage() == TopicPublisher::Stage::Submitting; }, 10000));
    // The stage changes before the request has reached the board. Giving up between the two would
    // test a submission that never arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return board.submissions() == 1; }, 10000));
    // Ends the wait for the answer now instead of sitting through the transport's time limit.
    publisher.transport().giveUpWaiting();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !publisher.running(); }, 5000));
    EXPECT_EQ(events.last(), QStringLiteral("lost"));
    // Keeps the event loop running a little longer, so a repeated submission would have time to
    // arrive and be counted.
    QTest::qWait(100);
    EXPECT_EQ(board.submissions(), 1);
}

TEST_F(PublisherTest, OneAtATimeAndStoppedBeforeTheSubmission) {
    // Without the helper the form does not age by itself, which holds the publisher in the Waiting
    // stage long enough to be stopped there.
    boardClock.ageForms = false;
    ASSERT_TRUE(publisher.publish(topic(), QStringLiteral("5e5510n1d")));
    // A second call while one is running is turned down and leaves the first undisturbed, as the
    // Waiting stage reached next shows.
    EXPECT_FALSE(publisher.publish(topic(), QStringLiteral("5e5510n1d")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return publisher.stage() == TopicPublisher::Stage::Waiting; }, 10000));
    // Must be in place before stop(), which emits the signal during the call: the count is read
    // straight afterwards, with no event loop in between.
    QSignalSpy stopped(&publisher, &TopicPublisher::stopped);
    publisher.stop();
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_FALSE(publisher.running());
    publisher.formOldEnough(); // a late timer changes nothing
    QTest::qWait(100);
    EXPECT_EQ(board.submissions(), 0);
    // The publisher is idle by now, so the refusal comes from the empty session and not from a run
    // still in progress.
    EXPECT_FALSE(publisher.publish(topic(), QString())); // no session, no start
}

} // namespace
} // namespace relquill
