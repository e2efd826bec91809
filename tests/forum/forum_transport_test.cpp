#include "forum/forum_transport.h"

#include "core/named_values.h"
#include "relquill/build_config.h"
#include "support/test_forum/test_forum.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#if defined(__linux__)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace relquill {
namespace {

using test::TestForum;

const QByteArray kRequest = "GET /ucp.php?mode=login HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// The transport pointed at a test forum; replies are recorded as they are reported.
class TransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(forum.listen());
        values.set("port", forum.port());
        values.set("host", "127.0.0.1");
    }
    bool waitForReplies(int count, int timeoutMs = 4000) {
        return QTest::qWaitFor([&] { return replies.count() >= count; }, timeoutMs);
    }
    QByteArray reply(int i) const { return replies.at(i).at(0).toByteArray(); }
    QByteArray page() const { return TestForum::httpResponse(forum.logInPage()); }
    bool waitForConnection() {
        return QTest::qWaitFor([&] { return transport.connected() == 1; }, 4000);
    }

    TestForum forum;
    NamedValues values;
    ForumTransport transport{values};
    QSignalSpy replies{&transport, &ForumTransport::reply};
};

// Counts the turns of the event loop: a zero-interval timer fires whenever the loop gets round to it.
struct LoopTicks {
    LoopTicks() {
        QObject::connect(&timer, &QTimer::timeout, [this] { ++count; });
        timer.start(0);
    }
    QTimer timer;
    int count = 0;
};

TEST(ForumTransportSetUp, StartsAtTheBuiltInForum) {
    NamedValues values;
    ForumTransport transport(values);
    EXPECT_EQ(values.text("host"), build::kForumHost);
    EXPECT_EQ(values.get("port"), Value(build::kForumPort));
    EXPECT_EQ(transport.connected(), 0);
}

TEST_F(TransportTest, ReportsEveryBlockFollowedByCrLfOnceASecondAfterTheRequest) {
    transport.send(kRequest);
    EXPECT_TRUE(waitForConnection());
    ASSERT_TRUE(waitForReplies(1));
    EXPECT_EQ(reply(0), page() + "\r\n");
    ASSERT_EQ(forum.requests().size(), 1);
    EXPECT_EQ(forum.requests().at(0).bytes, kRequest);
    // The buffer is kept after the report, and nothing more is reported without new bytes.
    QTest::qWait(1300);
    EXPECT_EQ(replies.count(), 1);
    transport.endCollectionWindow();
    EXPECT_EQ(reply(1), page() + "\r\n");
}

TEST_F(TransportTest, TwoPartsWithinTheWindowMakeOneReply) {
    forum.setFault(TestForum::Fault::TwoParts);
    transport.send(kRequest);
    ASSERT_TRUE(waitForReplies(1));
    const QByteArray whole = page();
    const QByteArray first = whole.left(whole.indexOf("\r\n\r\n") + 4);
    EXPECT_EQ(reply(0), first + "\r\n" + whole.mid(first.size()) + "\r\n");
    QTest::qWait(1300);
    EXPECT_EQ(replies.count(), 1);
}

TEST_F(TransportTest, ASlowAnswerGivesAnEmptyReplyThenAFullOne) {
    forum.setFault(TestForum::Fault::Slow);
    transport.send(kRequest);
    ASSERT_TRUE(waitForReplies(1));
    EXPECT_EQ(reply(0), QByteArray());
    ASSERT_TRUE(waitForReplies(2));
    EXPECT_EQ(reply(1), page() + "\r\n");
}

TEST_F(TransportTest, SilenceGivesOneEmptyReplyAndKeepsTheConnection) {
    forum.setFault(TestForum::Fault::Silent);
    LoopTicks ticks;
    transport.send(kRequest);
    ASSERT_TRUE(waitForReplies(1));
    EXPECT_EQ(reply(0), QByteArray());
    QTest::qWait(1300);
    EXPECT_EQ(replies.count(), 1);
    EXPECT_EQ(transport.connected(), 1);
    EXPECT_GT(ticks.count, 10) << "the loop ran on while the forum kept silent";
}

// Every block is reported as it came (each followed by CR LF), so the page arrives cut into pieces;
// the loop runs on all the while, and in the end every byte is there.
TEST_F(TransportTest, AnAnswerByteByByteHoldsUpNothingAndArrivesWhole) {
    forum.setFault(TestForum::Fault::ByteByByte);
    LoopTicks ticks;
    transport.send(kRequest);
    // Line breaks of the page and after the blocks alike set aside.
    const auto joined = [](QByteArray text) { return text.replace('\r', "").replace('\n', ""); };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !replies.isEmpty() && joined(reply(replies.count() - 1)) == joined(page()); }, 20000));
    EXPECT_GE(replies.count(), 2) << "windows end while the answer trickles in";
    EXPECT_NE(reply(0), page() + "\r\n");
    EXPECT_GT(ticks.count, 10);
    EXPECT_EQ(transport.connected(), 1);
}

TEST_F(TransportTest, AConnectionLostMidReplyReportsWhatArrived) {
    forum.setFault(TestForum::Fault::CloseMidReply);
    transport.send(kRequest);
    ASSERT_TRUE(waitForReplies(1));
    EXPECT_EQ(reply(0), page().left(page().size() / 2) + "\r\n");
    EXPECT_EQ(transport.connected(), 0);
}

TEST_F(TransportTest, ASecondSendReusesTheConnectionAndEmptiesTheBuffer) {
    transport.send(kRequest);
    // The first answer is in, its window still open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return forum.requests().size() == 1; }, 900));
    QTest::qWait(100);
    ASSERT_EQ(replies.count(), 0);
    const QByteArray second = "GET /index.php?sid=x HTTP/1.1\r\n\r\n";
    transport.send(second);
    // The window opened by the first send ends on time and holds only the second answer.
    ASSERT_TRUE(waitForReplies(1));
    EXPECT_TRUE(reply(0).startsWith("HTTP/1.1 200 OK"));
    EXPECT_EQ(reply(0).count("HTTP/1.1 200 OK"), 1);
    EXPECT_TRUE(reply(0).contains("<h1>Tarnhall</h1>")) << reply(0).constData();
    EXPECT_FALSE(reply(0).contains("name=\"sid\""));
    EXPECT_TRUE(reply(0).endsWith("\r\n"));
    ASSERT_EQ(forum.requests().size(), 2);
    EXPECT_EQ(forum.requests().at(0).connection, forum.requests().at(1).connection);
    EXPECT_EQ(forum.connectionCount(), 1);
}

TEST_F(TransportTest, ReconnectsAfterThePeerClosedAnIdleConnection) {
    transport.send(kRequest);
    ASSERT_TRUE(waitForReplies(1));
    forum.closeConnections();
    ASSERT_TRUE(QTest::qWaitFor([&] { return transport.connected() == 0; }, 2000));
    transport.send(kRequest);
    EXPECT_TRUE(waitForConnection());
    ASSERT_TRUE(waitForReplies(2));
    EXPECT_EQ(reply(1), page() + "\r\n");
    EXPECT_EQ(forum.connectionCount(), 2);
}

TEST_F(TransportTest, ANetworkThatIsNotThereGivesAnEmptyReplyAndNoConnection) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 unusedPort = closed.serverPort();
    closed.close();
    struct Case {
        const char* host;
        long long port;
    };
    const Case cases[] = {{"127.0.0.1", unusedPort}, {"", 80}, {"127.0.0.1", 0}, {"127.0.0.1", 70000}};
    for (const Case& c : cases) {
        replies.clear();
        values.set("host", c.host);
        values.set("port", c.port);
        transport.send(kRequest);
        ASSERT_TRUE(waitForReplies(1));
        EXPECT_EQ(reply(0), QByteArray());
        EXPECT_EQ(transport.connected(), 0) << c.host << ":" << c.port;
        EXPECT_EQ(transport.lastFailure(), ForumTransport::Failure::Refused) << c.host << ":" << c.port;
    }
}

TEST_F(TransportTest, CloseEndsTheConnectionButNotTheWindow) {
    transport.send(kRequest);
    ASSERT_TRUE(waitForConnection());
    transport.close();
    EXPECT_EQ(transport.connected(), 0);
    EXPECT_TRUE(transport.collecting());
    ASSERT_TRUE(waitForReplies(1));
}

TEST_F(TransportTest, RequestsAskedForWhileConnectingGoOutInOrderOnceConnected) {
    // "localhost" takes the look-up road, the address the direct one; either way the connection is
    // still being made when the second and third requests are asked for.
    const QByteArray requests[] = {kRequest, "GET /index.php?sid=a HTTP/1.1\r\n\r\n",
                                   "GET /portal.php?&sid=a HTTP/1.1\r\n\r\n"};
    for (const char* host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        transport.close();
        forum.clearRequests();
        values.set("host", host);
        for (const QByteArray& request : requests)
            transport.send(request);
        EXPECT_TRUE(transport.connecting());
        EXPECT_EQ(transport.connected(), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return forum.requests().size() == 3; }, 4000));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(forum.requests()[i].bytes, requests[i]) << i;
            EXPECT_EQ(forum.requests()[i].connection, forum.requests()[0].connection) << i;
        }
    }
}

#if defined(__linux__)
// A listening socket whose accept queue is full: the kernel drops further connection attempts, so a
// connect to it never completes.
class FullBacklogListener {
public:
    FullBacklogListener() {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(m_fd, 0) != 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
        // Fill the queue: connections that are never accepted, until one of them hangs.
        for (int i = 0; i < 16; ++i) {
            auto filler = std::make_unique<QTcpSocket>();
            filler->connectToHost(QHostAddress::LocalHost, m_port);
            const bool accepted = filler->waitForConnected(500);
            m_fillers.push_back(std::move(filler));
            if (!accepted) {
                m_full = true;
                return;
            }
        }
    }
    ~FullBacklogListener() {
        m_fillers.clear();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool full() const { return m_full; }
    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
    bool m_full = false;
    std::vector<std::unique_ptr<QTcpSocket>> m_fillers;
};

TEST_F(TransportTest, AConnectThatNeverCompletesLeavesTheEventLoopRunningAndGivesUp) {
    FullBacklogListener listener;
    ASSERT_TRUE(listener.full());
    values.set("port", listener.port());

    // A zero-interval timer ticks whenever the event loop gets round to it.
    int ticksWhileConnecting = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (transport.connecting())
            ++ticksWhileConnecting;
    });
    ticker.start();

    transport.send(kRequest);
    EXPECT_TRUE(transport.connecting());
    // The collection window ends on time with nothing, while the connect still hangs.
    ASSERT_TRUE(waitForReplies(1));
    EXPECT_EQ(reply(0), QByteArray());
    EXPECT_TRUE(transport.connecting());
    EXPECT_GT(ticksWhileConnecting, 10);
    // Then the connect wait runs out.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !transport.connecting(); }, ForumTransport::kConnectWaitMs + 3000));
    EXPECT_EQ(transport.connected(), 0);
    EXPECT_EQ(transport.lastFailure(), ForumTransport::Failure::NoAnswer);
    EXPECT_EQ(replies.count(), 1);
}
#endif

} // namespace
} // namespace relquill
