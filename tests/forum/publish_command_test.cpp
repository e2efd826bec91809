// relquill-cli publish: the log-in of the window, then the topic through the posting form, once.
#include "cli/cli_commands.h"
#include "cli/cli_failure.h"
#include "cli/cli_publish.h"
#include "core/named_values.h"
#include "forum/posting_request.h"
#include "support/test_forum/posting_board.h"
#include "support/test_forum/test_forum.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace relquill {
namespace {

using test::PostingBoard;
using test::TestForum;

// A forum that logs the member in and serves the posting form on the same host, and a release whose
// loading and recording the test sees.
class PublishCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(forum.listen());
        // The log-in and the board must agree on one session id, or the posting requests that
        // follow the log-in would not belong to a session the board knows.
        board.setSessionId(forum.sessionId());
        // The board gets the request head and the body separately; the head is cut just before the
        // first empty line.
        forum.setResponderFor("POST /posting.php", [this](const TestForum::Request& request) {
            return board.respond(request.bytes.left(request.bytes.indexOf("\r\n\r\n")), request.body);
        });
        forum.setResponderFor("GET /posting.php", [this](const TestForum::Request& request) {
            return board.respond(request.bytes.left(request.bytes.indexOf("\r\n\r\n")), request.body);
        });
        std::ofstream(torrentPath(), std::ios::binary) << "d8:announce4:xxxxe";
        release.title = "Фильм / Film (2024)";
        release.post = "[b]Фильм[/b]\n🎬";
        // The host here differs from the one connectTo sets. The topic still lands on the local
        // forum, so this address serves for its forum number, 12.
        release.newTopicAddress = "http://elsewhere.example/posting.php?mode=post&f=12";
        release.torrent = torrentPath();
        // Hands out the fixture's release as it stands at the time of the call, so a test may
        // change it after SetUp and before publish().
        hooks.load = [this](const std::string& file, const std::string& templateName) {
            loaded << QString::fromStdString(file + " " + templateName);
            return release;
        };
        hooks.recordTopic = [this](const std::string&, const std::string& topic) { recorded = topic; };
        // An empty string means that no password is saved; the "stranger" row below depends on it.
        hooks.savedPassword = [](const std::string& user) { return user == "member" ? "secret" : ""; };
        hooks.connectTo = [this](NamedValues& values) {
            values.set("host", "127.0.0.1");
            values.set("port", forum.port());
            values.set("https", "0");
        };
    }

    std::string torrentPath() const { return folder.filePath(QStringLiteral("Film.torrent")).toStdString(); }

    // The status, what went to standard output and the failure's message.
    struct Run {
        int status = 0;
        std::string printed;
        std::string failure;
    };
    // Runs the command line in process, parsing included, and turns the two exception types into
    // exit statuses: 2 for a wrong call, 1 for a failure while publishing. Standard output is
    // captured from before parsing.
    Run publish(const std::vector<std::string>& words) {
        Run run;
        testing::internal::CaptureStdout();
        std::vector<std::string> line{"publish"};
        line.insert(line.end(), words.begin(), words.end());
        try {
            const CliCall call = parseCommandLine({cliCommand("publish")}, line);
            run.status = runPublishCommand(folder.path().toStdString(), call, hooks);
        } catch (const CliUsageError& error) {
            run.status = 2;
            run.failure = error.problem;
        } catch (const CliFailure& failure) {
            run.status = 1;
            run.failure = failure.message;
        }
        // Reached after a caught exception as well as after success. It also ends the capture,
        // which must happen before the next publish() can start one.
        run.printed = testing::internal::GetCapturedStdout();
        return run;
    }

    QTemporaryDir folder;
    TestForum forum;
    PostingBoard board;
    PublishedRelease release;
    PublishHooks hooks;
    QStringList loaded;
    std::string recorded;
};

// No --torrent is given, so the file comes from the release.
TEST_F(PublishCommandTest, PublishesTheReleaseWithItsTorrentAndKeepsTheTopic) {
    const Run run = publish({"a.rql", "шаблон", "--user", "member"});
    const std::string address =
        "http://127.0.0.1:" + std::to_string(forum.port()) + "/viewtopic.php?f=12&t=101";
    EXPECT_EQ(run.status, 0) << run.failure;
    // Standard output carries the address and a line end, nothing else, so a script can read it;
    // progress messages would break this comparison.
    EXPECT_EQ(run.printed, address + "\n");
    EXPECT_EQ(recorded, address);
    EXPECT_EQ(loaded, QStringList{QStringLiteral("a.rql шаблон")});
    ASSERT_EQ(board.topics().size(), 1) << board.refusals().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(board.topics().first().subject, QString::fromStdString(release.title));
    // The release holds a bare line feed, and the board receives CRLF as in a browser's
    // submission.
    EXPECT_EQ(board.topics().first().message, QStringLiteral("[b]Фильм[/b]\r\n🎬"));
    EXPECT_EQ(board.topics().first().torrent, QByteArray("d8:announce4:xxxxe"));
}

// Wrong calls, an unfit release and a missing password have to be noticed before the network is
// used. The /nonexistent.torrent row also shows that --torrent overrides the release's own file,
// which does exist.
TEST_F(PublishCommandTest, RefusalsBeforeTheForumIsAsked) {
    struct Case {
        std::vector<std::string> words;
        std::string release; // what to change: "published", "untitled", "no forum", "big torrent"
        int status;
        std::string failure; // the start of the message
    };
    const Case cases[] = {
        {{"a.rql"}, "", 2, "не хватает аргумента ШАБЛОН"},
        {{"a.rql", "t", "--nonsense"}, "", 2, "неизвестный параметр: --nonsense"},
        {{"a.rql", "t", "--user"}, "", 2, "после --user нужно ИМЯ"},
        {{"a.rql", "t"}, "published", 1, "релиз уже опубликован: http://x/viewtopic.php?f=12&t=1"},
        {{"a.rql", "t"}, "untitled", 1, "у релиза пустой заголовок темы"},
        {{"a.rql", "t"}, "no forum", 1, "у раздела нет адреса новой темы"},
        {{"a.rql", "t"}, "big torrent", 1, torrentPath() + ": торрент больше 2 MB"},
        {{"a.rql", "t", "--torrent", "/nonexistent.torrent"},
         "",
         1,
         "нет такого файла: /nonexistent.torrent"},
        {{"a.rql", "t", "--user", "stranger"}, "", 1, "нет пароля"},
    };
    for (const Case& c : cases) {
        // The rows change the shared release and torrent file, so both are put back at the end of
        // each pass; otherwise one row's fault would show up in the next.
        const PublishedRelease original = release;
        if (c.release == "published")
            release.topic = "http://x/viewtopic.php?f=12&t=1";
        if (c.release == "untitled")
            release.title.clear();
        // The address stays but has no f parameter, so no forum number can be read from it.
        if (c.release == "no forum")
            release.newTopicAddress = "http://x/posting.php?mode=post";
        // One byte over the limit is enough to be refused. The stream is a temporary that closes
        // at the end of this statement, so the file is complete before publish() reads it.
        if (c.release == "big torrent")
            std::ofstream(torrentPath(), std::ios::binary) << std::string(kMostAttachmentBytes + 1, 'x');
        const Run run = publish(c.words);
        EXPECT_EQ(run.status, c.status) << c.release << " " << run.failure;
        EXPECT_TRUE(run.failure.starts_with(c.failure)) << run.failure;
        EXPECT_EQ(run.printed, "");
        release = original;
        std::ofstream(torrentPath(), std::ios::binary) << "d8:announce4:xxxxe";
    }
    // Checked once after the loop, and enough for each row, since the forum keeps its requests:
    // not even a log-in was tried.
    EXPECT_TRUE(forum.requests().isEmpty());
}

TEST_F(PublishCommandTest, AWrongPasswordEndsAfterTheLogIn) {
    // The saved password stays "secret" while the forum now expects "other", so the log-in is sent
    // and refused. The posting form must then not be fetched, nor a topic recorded.
    forum.setCredentials(QStringLiteral("member"), QStringLiteral("other"));
    const Run run = publish({"a.rql", "t", "--user", "member"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.failure.starts_with("вход на форум не удался")) << run.failure;
    EXPECT_EQ(run.printed, "");
    EXPECT_EQ(board.formRequests(), 0);
    EXPECT_TRUE(board.topics().isEmpty());
    EXPECT_EQ(recorded, "");
}

} // namespace
} // namespace relquill
