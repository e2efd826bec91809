// "опубликовать" of the Post window: what is checked and asked before the forum is, the publication
// shown in its bar, and never twice.
#include "shell/topic_publishing.h"

#include "core/named_values.h"
#include "forum/forum_session.h"
#include "forum/login_fields.h"
#include "post/publish_bar.h"
#include "support/fake_platform.h"
#include "support/test_forum/board_clock.h"
#include "support/test_forum/posting_board.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

namespace relquill {
namespace {

using test::FakeFileDialogs;
using test::FakeMessageBoxes;
using test::FakeShellOpener;
using test::PostingBoard;

// Empty name and password: whether the session counts as logged in is decided here by the "sid"
// value alone.
struct NoFields : LoginFields {
    QString userName() const override { return {}; }
    QString password() const override { return {}; }
};

// Joins the real publisher, session and bar to a local board and fake dialogs. Member order
// matters: `publishing` takes references to the objects above it, so they must be built before it
// and destroyed after it.
class TopicPublishingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The board must listen first, as its port goes into the values below.
        ASSERT_TRUE(board.listen());
        values.set("host", "127.0.0.1");
        values.set("port", board.port());
        values.set("https", "0");
        values.set("sid", "5e5510n1d");
        boardClock.drive(board, publisher);
        // These 18 bytes are the size that the confirmation text shows as "18 B".
        std::ofstream(torrent().toStdString(), std::ios::binary) << "d8:announce4:xxxxe";
        source->section = QStringLiteral("Фильмы");
        source->newTopicAddress = QStringLiteral("http://elsewhere.example/posting.php?mode=post&f=12");
        source->title = QStringLiteral("Фильм (2024)");
        source->text = QStringLiteral("[b]Фильм[/b]");
        source->torrentPath = torrent();
        source->release = &release;
        publishing.attach(bar);
        bar.show();
    }

    QString torrent() const { return folder.filePath(QStringLiteral("Фильм.torrent")); }
    // Runs the event loop until the publisher is idle, for at most 20 s. True means only that it
    // stopped, be it by success, failure or a lost answer.
    bool settled() {
        return QTest::qWaitFor([&] { return !publisher.running(); }, 20000);
    }

    QTemporaryDir folder;
    NamedValues values;
    TopicPublisher publisher{values};
    NoFields fields;
    FakeMessageBoxes boxes;
    ForumSession session{values, boxes, fields};
    FakeFileDialogs dialogs;
    FakeShellOpener shell;
    PostingBoard board;
    test::BoardClock boardClock;
    // Handed out as a copy at each call, so a test changes this member between two publications
    // and the next one sees it. An empty optional plays a missing release.
    std::optional<PublishingSource> source = PublishingSource{};
    // Topic addresses reported back. Nothing copies them into `source`, so a test that needs a
    // published release sets `topicAddress` itself.
    QStringList recorded;
    QObject release;
    TopicPublishing publishing{
        publisher,
        session,
        values,
        boxes,
        dialogs,
        shell,
        {[this] { return source; }, [this](QObject*, const QString& topic) { recorded << topic; }}};
    PublishBar bar;
};

TEST_F(TopicPublishingTest, WhatWillBePublishedIsShownThenTheTopicComesBackOnce) {
    // Answers are queued before the action, as the fake box replies at once when the question
    // comes.
    boxes.setNextAnswer(true);
    QTest::mouseClick(bar.publishButton(), Qt::LeftButton);
    EXPECT_FALSE(bar.publishButton()->isEnabled());
    QTest::mouseClick(bar.publishButton(), Qt::LeftButton); // a double click starts nothing more
    // The second click met a disabled button; this call goes round the button, so `publish` itself
    // must refuse while a publication runs. One box, one topic and one form request below show
    // that both did nothing.
    publishing.publish(false);
    ASSERT_TRUE(settled());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text.toStdString(),
              "Опубликовать на форуме?\n\nРаздел: Фильмы\nЗаголовок: Фильм (2024)\n"
              "Торрент: Фильм.torrent (18 B)");
    const QString address = QStringLiteral("http://127.0.0.1:%1/viewtopic.php?f=12&t=101").arg(board.port());
    EXPECT_EQ(recorded, QStringList{address});
    EXPECT_EQ(board.topics().size(), 1);
    EXPECT_EQ(board.topics().first().torrent, QByteArray("d8:announce4:xxxxe"));
    EXPECT_EQ(board.formRequests(), 1);
    EXPECT_TRUE(bar.topicButton()->isVisible());
    EXPECT_EQ(bar.topicButton()->text(), address);
    QTest::mouseClick(bar.topicButton(), Qt::LeftButton);
    EXPECT_EQ(shell.urls, QStringList{address});
    EXPECT_TRUE(bar.publishButton()->isEnabled());

    // Published once: again only after the member says so.
    source->topicAddress = address;
    publishing.publish(false);
    // The 24 characters are the 22 of the sentence, the line break and the "h" that begins the
    // address, which shows that the address follows directly.
    EXPECT_EQ(boxes.shown.back().text.left(24), QStringLiteral("Релиз уже опубликован:\n") + address.left(1));
    // No answer was queued, so the question gets the fake's default No and the forum is not asked
    // again.
    EXPECT_FALSE(publisher.running());
    EXPECT_EQ(board.formRequests(), 1);
}

TEST_F(TopicPublishingTest, WhatIsRefusedBeforeTheForumIsAsked) {
    struct Case {
        QString change;
        QString told; // the start of the one box shown
    };
    // The title of two spaces counts as empty, and the address of "no forum" lacks the f=
    // parameter that names the forum.
    const Case cases[] = {
        {QStringLiteral("no release"), QStringLiteral("Пост не сгенерирован")},
        {QStringLiteral("no title"), QStringLiteral("У темы пустой заголовок")},
        {QStringLiteral("no forum"), QStringLiteral("У раздела «Фильмы» нет адреса новой темы")},
        {QStringLiteral("no session"), QStringLiteral("Сначала войдите на форум")},
        {QStringLiteral("big torrent"), torrent() + QStringLiteral(": торрент больше 2 MB")},
        {QStringLiteral("torrent expected"), QStringLiteral("Раздел «Фильмы» заполняет поля из торрента")},
    };
    // Each round starts from this copy, with the sid set again and the small torrent written back
    // at the end, so that one case's change can't cause the next one's refusal.
    const std::optional<PublishingSource> original = source;
    for (const Case& c : cases) {
        boxes.shown.clear();
        source = original;
        values.set("sid", "5e5510n1d");
        if (c.change == QStringLiteral("no release"))
            source.reset();
        else if (c.change == QStringLiteral("no title"))
            source->title = QStringLiteral("  ");
        else if (c.change == QStringLiteral("no forum"))
            source->newTopicAddress = QStringLiteral("http://x/posting.php?mode=post");
        else if (c.change == QStringLiteral("no session"))
            values.set("sid", "");
        else if (c.change == QStringLiteral("big torrent"))
            std::ofstream(torrent().toStdString(), std::ios::binary) << std::string(3 * 1024 * 1024, 'x');
        if (c.change == QStringLiteral("torrent expected")) {
            // This case passes through several questions, so the answers are queued in the order
            // they are asked. The refusal is read from the last box, which is why `back()` is
            // checked below.
            source->torrentPath.clear();
            source->expectsTorrent = true;
            boxes.setNextAnswer(false); // no .torrent to pick
            boxes.setNextAnswer(true);  // publish
            boxes.setNextAnswer(false); // ...but not without the torrent after all
        }
        publishing.publish(false);
        EXPECT_FALSE(publisher.running()) << c.change.toStdString();
        ASSERT_FALSE(boxes.shown.empty()) << c.change.toStdString();
        EXPECT_TRUE(boxes.shown.back().text.startsWith(c.told)) << boxes.shown.back().text.toStdString();
        // Undoes the 3 MB file (3145728 bytes) of the "big torrent" case. The temporary stream
        // closes at the end of the statement, so the file is complete before the next round.
        std::ofstream(torrent().toStdString(), std::ios::binary) << "d8:announce4:xxxxe";
    }
    // The board lives through all the rounds, so zero here covers every case.
    EXPECT_EQ(board.formRequests(), 0);
    EXPECT_TRUE(bar.publishButton()->isEnabled());
}

TEST_F(TopicPublishingTest, ALostAnswerIsNeverSentAgainAndTheMembersTopicsAreOffered) {
    // The board takes the post but does not answer, so the program can't know whether the topic
    // exists.
    board.setFault(PostingBoard::Fault::SilentPost);
    boxes.setNextAnswer(true); // publish
    publishing.publish(false);
    // Both waits are needed: the board must have the second submission and the publisher must
    // still be waiting for its answer, or the loss would fall at another step.
    ASSERT_TRUE(QTest::qWaitFor([&] { return board.submissions() == 2; }, 20000));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return publisher.stage() == TopicPublisher::Stage::Submitting; }, 5000));
    // Queued before the wait is cut short, because the question about the member's topics comes as
    // soon as the answer is given up.
    boxes.setNextAnswer(true); // open the member's topics
    publisher.transport().giveUpWaiting();
    ASSERT_TRUE(settled());
    EXPECT_EQ(shell.urls, QStringList{QStringLiteral("http://127.0.0.1/search.php?search_id=egosearch")});
    EXPECT_EQ(bar.statusText(), QStringLiteral("Ответ форума потерян: тема могла быть создана."));
    EXPECT_TRUE(recorded.isEmpty());
    // Time for a wrong repeat to reach the board; the count must stay at 2.
    QTest::qWait(50);
    EXPECT_EQ(board.submissions(), 2);

    // The next try asks about the lost one first.
    publishing.publish(false);
    EXPECT_TRUE(boxes.shown.back().text.startsWith(QStringLiteral("Ответ форума на прошлую публикацию")));
    // Still the one request of the first try: the default No to the question stops the second
    // before it fetches a form.
    EXPECT_EQ(board.formRequests(), 1);
}

TEST_F(TopicPublishingTest, StoppedBeforeTheSubmissionNothingIsPosted) {
    // Without the clock's help the publisher stays in its Waiting stage long enough for the stop
    // button to be clicked.
    boardClock.ageForms = false; // the form waits on its own timer
    boxes.setNextAnswer(true);
    publishing.publish(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return publisher.stage() == TopicPublisher::Stage::Waiting; }, 10000));
    EXPECT_TRUE(bar.stopButton()->isVisibleTo(&bar));
    QTest::mouseClick(bar.stopButton(), Qt::LeftButton);
    // Checked with no wait in between: stopping takes effect within the click.
    EXPECT_FALSE(publisher.running());
    EXPECT_EQ(bar.statusText().toStdString(), "Остановлено: ничего не опубликовано.");
    EXPECT_EQ(board.submissions(), 0);
}

} // namespace
} // namespace relquill
