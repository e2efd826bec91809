#include "forum/forum_transport.h"

#include "core/named_values.h"
#include "relquill/build_config.h"
#include "support/blocked_resolver.h"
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
        values.set("https", "0");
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

// Whatever its framing, an answer is reported once, as soon as it is complete, exactly as it came;
// the request goes out byte for byte.
TEST_F(TransportTest, ACompleteAnswerIsReportedAtOnceAsItCame) {
    struct Case {
        const char* name;
        TestForum::Framing framing;
        TestForum::Fault fault;
        bool staysConnected;
        bool slow; // long enough for the loop to turn many times meanwhile
    };
    const Case cases[] = {
        {"content length", TestForum::Framing::Length, TestForum::Fault::None, true, false},
        {"chunked", TestForum::Framing::Chunked, TestForum::Fault::None, true, false},
        {"ends with the connection", TestForum::Framing::Close, TestForum::Fault::None, false, false},
        {"head and page 300 ms apart", TestForum::Framing::Length, TestForum::Fault::TwoParts, true, true},
        {"chunked, a byte at a time", TestForum::Framing::Chunked, TestForum::Fault::ByteByByte, true, true},
        {"after 3 s", TestForum::Framing::Length, TestForum::Fault::Slow, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        transport.close();
        replies.clear();
        forum.clearRequests();
        forum.setFraming(c.framing);
        forum.setFault(c.fault);
        LoopTicks ticks;
        transport.send(kRequest);
        // Well inside the time an answer is given, so it ended on its framing, not on the clock.
        ASSERT_TRUE(waitForReplies(1, 12000));
        EXPECT_EQ(reply(0), forum.framedResponse(forum.logInPage()));
        ASSERT_EQ(forum.requests().size(), 1);
        EXPECT_EQ(forum.requests().at(0).bytes, kRequest);
        EXPECT_EQ(transport.connected(), c.staysConnected ? 1 : 0);
        EXPECT_FALSE(transport.awaitingAnswer());
        if (c.slow) {
            EXPECT_GT(ticks.count, 10) << "the loop ran on while the answer came";
        }
        // Once reported, never again.
        QTest::qWait(200);
        EXPECT_EQ(replies.count(), 1);
    }
}

// A forum that reads the request and never answers: nothing is reported until the wait ends, then
// an empty reply, and the connection goes so a late answer cannot pass for the next one's.
TEST_F(TransportTest, SilenceEndsInOneEmptyReplyWhenTheWaitIsOver) {
    forum.setFault(TestForum::Fault::Silent);
    LoopTicks ticks;
    transport.send(kRequest);
    ASSERT_TRUE(QTest::qWaitFor([&] { return forum.requests().size() == 1; }, 4000));
    QTest::qWait(1200);
    EXPECT_EQ(replies.count(), 0) << "no fixed window ends it early";
    EXPECT_TRUE(transport.awaitingAnswer());
    EXPECT_GT(ticks.count, 10);
    transport.giveUpWaiting();
    ASSERT_TRUE(waitForReplies(1));
    EXPECT_EQ(reply(0), QByteArray());
    EXPECT_EQ(transport.lastFailure(), ForumTransport::Failure::NoAnswer);
    EXPECT_EQ(transport.connected(), 0);
    QTest::qWait(100);
    EXPECT_EQ(replies.count(), 1);
}

// Half an answer and the wait runs out: what came is reported as it stands.
TEST_F(TransportTest, AnAnswerStillIncompleteWhenTheWaitEndsIsReportedAsItStands) {
    forum.setFault(TestForum::Fault::ByteByByte);
    transport.send(kRequest);
    ASSERT_TRUE(QTest::qWaitFor([&] { return forum.requests().size() == 1; }, 4000));
    QTest::qWait(100);
    transport.giveUpWaiting();
    ASSERT_TRUE(waitForReplies(1));
    EXPECT_FALSE(reply(0).isEmpty());
    EXPECT_TRUE(page().startsWith(reply(0)));
    EXPECT_LT(reply(0).size(), page().size());
    EXPECT_EQ(transport.connected(), 0);
}

TEST_F(TransportTest, AConnectionLostMidReplyReportsWhatArrivedAtOnce) {
    forum.setFault(TestForum::Fault::CloseMidReply);
    transport.send(kRequest);
    ASSERT_TRUE(waitForReplies(1));
    EXPECT_EQ(reply(0), page().left(page().size() / 2));
    EXPECT_EQ(transport.connected(), 0);
    EXPECT_FALSE(transport.awaitingAnswer());
}

// A request sent before the previous answer came supersedes it: that answer is read past, the
// reply is the second one's alone, and both went over one connection.
TEST_F(TransportTest, ASecondSendSupersedesTheFirstOnTheSameConnection) {
    const QByteArray second = "GET /index.php?sid=x HTTP/1.1\r\n\r\n";
    for (const TestForum::Framing framing : {TestForum::Framing::Length, TestForum::Framing::Chunked}) {
        transport.close();
        replies.clear();
        forum.clearRequests();
        forum.setFraming(framing);
        transport.send(kRequest);
        transport.send(second);
        ASSERT_TRUE(waitForReplies(1));
        EXPECT_TRUE(reply(0).startsWith("HTTP/1.1 200 OK"));
        EXPECT_TRUE(reply(0).contains("<h1>Tarnhall</h1>")) << reply(0).constData();
        EXPECT_FALSE(reply(0).contains("name=\"sid\""));
        EXPECT_EQ(reply(0).count("HTTP/1.1 200 OK"), 1);
        QTest::qWait(200);
        EXPECT_EQ(replies.count(), 1);
        ASSERT_EQ(forum.requests().size(), 2);
        EXPECT_EQ(forum.requests().at(0).connection, forum.requests().at(1).connection);
        EXPECT_EQ(transport.connected(), 1);
    }
}

TEST_F(TransportTest, ReconnectsAfterThePeerClosedAnIdleConnection) {
    transport.send(kRequest);
    ASSERT_TRUE(waitForReplies(1));
    forum.closeConnections();
    ASSERT_TRUE(QTest::qWaitFor([&] { return transport.connected() == 0; }, 2000));
    transport.send(kRequest);
    EXPECT_TRUE(waitForConnection());
    ASSERT_TRUE(waitForReplies(2));
    EXPECT_EQ(reply(1), page());
    EXPECT_EQ(forum.connectionCount(), 2);
}

// The forum closes a kept-alive connection as idle just as the next request goes out: a GET goes
// once more on a fresh connection and its answer is the reply; a POST is never sent twice, and a GET
// that the fresh connection loses too ends in an empty reply.
TEST_F(TransportTest, AGetLostToAnIdleCloseGoesOnceMoreOnAFreshConnection) {
    const QByteArray post = "POST /posting.php?mode=post&f=361 HTTP/1.1\r\nContent-Length: 3\r\n\r\nx=1";
    const struct {
        const char* name;
        QByteArray request;
        bool dropsEveryRequest; // the forum closes every connection as a request comes in
        bool answered;
        int connections;
    } cases[] = {
        {"GET", kRequest, false, true, 2},
        {"POST", post, false, false, 1},
        {"GET lost again", kRequest, true, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestForum forum;
        ASSERT_TRUE(forum.listen());
        ForumTransport transport(values); // sets the built-in forum, replaced here
        values.set("port", forum.port());
        values.set("host", "127.0.0.1");
        values.set("https", "0");
        QSignalSpy replies(&transport, &ForumTransport::reply);
        transport.send(kRequest);
        ASSERT_TRUE(QTest::qWaitFor([&] { return replies.count() == 1; }, 4000));
        if (c.dropsEveryRequest) {
            forum.setFault(TestForum::Fault::Silent);
            QObject::connect(&forum, &TestForum::requestReceived, &forum, &TestForum::closeConnections,
                             Qt::QueuedConnection);
        }
        forum.closeConnections();
        transport.send(c.request); // before the transport has heard of the close
        ASSERT_TRUE(QTest::qWaitFor([&] { return replies.count() == 2; }, 4000));
        const QByteArray answer = replies.at(1).at(0).toByteArray();
        EXPECT_EQ(answer, c.answered ? TestForum::httpResponse(forum.logInPage()) : QByteArray());
        EXPECT_EQ(transport.lastFailure(),
                  c.answered ? ForumTransport::Failure::None : ForumTransport::Failure::NoAnswer);
        EXPECT_EQ(forum.connectionCount(), c.connections);
        const auto sent = std::count_if(forum.requests().cbegin(), forum.requests().cend(),
                                        [&](const TestForum::Request& r) { return r.bytes == c.request; });
        EXPECT_EQ(sent, c.request == post ? 0 : 2) << "the first GET and the one sent again";
    }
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

TEST_F(TransportTest, CloseEndsTheConnectionAndTheWaitForAnAnswer) {
    forum.setFault(TestForum::Fault::Slow);
    transport.send(kRequest);
    ASSERT_TRUE(waitForConnection());
    transport.close();
    EXPECT_EQ(transport.connected(), 0);
    EXPECT_FALSE(transport.awaitingAnswer());
    QTest::qWait(300);
    EXPECT_EQ(replies.count(), 0);
}

// Ending the transport (the program's end) waits for no look-up; its late answer goes nowhere.
TEST(ForumTransportEnd, WaitsForNoLookUpThatHangs) {
    NamedValues values;
    test::BlockedResolver resolver;
    auto transport = std::make_unique<ForumTransport>(values);
    transport->setResolver(resolver.resolver());
    values.set("host", "forum.invalid");
    values.set("https", "0");
    QSignalSpy replies(transport.get(), &ForumTransport::reply);
    transport->send(kRequest);
    ASSERT_TRUE(QTest::qWaitFor([&] { return resolver.entered() == 1; }, 5000));
    EXPECT_TRUE(transport->connecting());
    transport.reset();
    EXPECT_EQ(resolver.returned(), 0) << "the end waited for the look-up";
    resolver.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return resolver.returned() == 1; }, 5000));
    QTest::qWait(20);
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
    // Nothing is reported while the connect hangs, and the loop runs on.
    QTest::qWait(1200);
    EXPECT_EQ(replies.count(), 0);
    EXPECT_TRUE(transport.connecting());
    EXPECT_GT(ticksWhileConnecting, 10);
    // Then the connect wait runs out: one empty reply.
    transport.giveUpConnecting();
    ASSERT_TRUE(waitForReplies(1));
    EXPECT_EQ(reply(0), QByteArray());
    EXPECT_FALSE(transport.connecting());
    EXPECT_EQ(transport.connected(), 0);
    EXPECT_EQ(transport.lastFailure(), ForumTransport::Failure::NoAnswer);
    EXPECT_EQ(replies.count(), 1);
}
#endif

} // namespace
} // namespace relquill
