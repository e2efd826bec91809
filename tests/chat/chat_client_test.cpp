// The chat connection against a chat server on 127.0.0.1.
#include "chat/chat_client.h"
#include "chat/chat_frames.h"
#include "core/named_values.h"
#include "relquill/build_config.h"
#include "support/fake_platform.h"
#include "support/test_chat/test_chat_server.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace relquill {
namespace {

using test::TestChatServer;

// Runs a ChatClient over a loopback socket against a TestChatServer and checks both ends: the
// frames the server collected and the signals the client emitted. The fixture puts the host name
// into the value table and hands the server's port to the client; a test then connects, waits for
// a condition and compares. Waiting goes through QTest so that the event loop keeps running,
// because the sockets and timers deliver nothing without it. Where the outcome is that nothing
// happens, a fixed pause stands in for a condition.
class ChatClientTest : public ::testing::Test {
protected:
    ChatClientTest() {
        // This body runs after the members are built, so the client already exists here. The tests
        // connect all the same, which means the host name has to be read when connecting and not
        // in the client's constructor.
        values.set("chat_host_name", "127.0.0.1");
        client.setPort(server.port());
    }

    // Connects and waits until the server has the auth frame.
    void connectAndAuthenticate() {
        client.connectToServer();
        // ASSERT_TRUE returns from the enclosing function, so this helper has to stay void. The
        // limit is five seconds; the wait ends as soon as the frame is there.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !server.framesOf("auth").isEmpty(); }, 5000));
    }

    QStringList systemLines() const {
        QStringList lines;
        // A spy entry is the argument list of one emission, and the text is its first argument.
        for (const auto& args : systemSpy)
            lines << args.at(0).toString();
        return lines;
    }

    // The order of these members matters: values and boxes have to exist before client, and client
    // before systemSpy. They are destroyed in reverse, so the client goes before the objects it
    // was given.
    NamedValues values;
    test::FakeMessageBoxes boxes;
    TestChatServer server;
    ChatClient client{values, boxes};
    QSignalSpy systemSpy{&client, &ChatClient::systemLineReceived};
};

TEST_F(ChatClientTest, DefaultsAndNothingSentWhileNotConnected) {
    // A second client is needed for the default port, because the fixture has already set the port
    // of its own one.
    ChatClient fresh(values, boxes);
    EXPECT_EQ(fresh.port(), 5555);
    EXPECT_EQ(client.connected(), 0);
    // These three calls have to vanish. If one of them were kept for later, it would arrive after
    // the auth frame and raise the count of received frames above 1.
    client.sendMessage("lost");
    client.sendStatus("dnd");
    client.listTimerTick();

    // Set after the client was built and before it connects: the name is picked up for the auth
    // frame at connection time.
    values.set("chat_username", "Анна");
    connectAndAuthenticate();
    EXPECT_EQ(client.connected(), 1);
    // Leaves time for a stray frame to arrive; without the pause the count below could pass too
    // early.
    QTest::qWait(50);
    ASSERT_EQ(server.received.size(), 1); // nothing was queued before the connection
    EXPECT_EQ(server.received[0].data, "Анна");
    EXPECT_EQ(systemLines(), QStringList{"соединение установлено, авторизация"});
}

TEST_F(ChatClientTest, WholeConversation) {
    QSignalSpy connectedSpy(&client, &ChatClient::connectionEstablished);
    QSignalSpy authorisedSpy(&client, &ChatClient::authorised);
    QSignalSpy presentSpy(&client, &ChatClient::userPresent);
    QSignalSpy leftSpy(&client, &ChatClient::userLeft);
    QSignalSpy statusSpy(&client, &ChatClient::userStatusChanged);
    QSignalSpy lineSpy(&client, &ChatClient::chatLineReceived);
    // Has to be set before connecting, since the server answers the auth frame by itself with this
    // text.
    server.setAuthReply("1000");
    connectAndAuthenticate();
    EXPECT_EQ(connectedSpy.count(), 1);
    EXPECT_EQ(server.received[0].data, ""); // no chat_username: empty auth data

    ASSERT_TRUE(QTest::qWaitFor([&] { return authorisedSpy.count() == 1; }, 5000));
    EXPECT_EQ(systemLines(),
              (QStringList{"соединение установлено, авторизация", "авторизация прошла успешно"}));
    EXPECT_TRUE(client.listTimer().isActive());
    EXPECT_TRUE(client.listTimer().isSingleShot());
    EXPECT_EQ(client.listTimer().interval(), 1000);
    // Checked right after authorisation, while the one-second timer is still running; a slow step
    // put before this line could let the request through.
    EXPECT_TRUE(server.framesOf("list").isEmpty());
    // The list request follows about a second later, with the id as received.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.framesOf("list").isEmpty(); }, 5000));
    EXPECT_EQ(server.framesOf("list")[0].data, "1000");
    EXPECT_EQ(values.text("id"), "1000");

    // The text before the semicolon is the status and the rest is the name, so "on;anna" arrives
    // as the two arguments "on" and "anna". A status frame is split in the same way.
    server.sendFrame("conuser", "on;anna");
    ASSERT_TRUE(QTest::qWaitFor([&] { return presentSpy.count() == 1; }, 5000));
    EXPECT_EQ(presentSpy[0], (QVariantList{"on", "anna"}));
    server.sendFrame("status", "dnd;anna");
    ASSERT_TRUE(QTest::qWaitFor([&] { return statusSpy.count() == 1; }, 5000));
    EXPECT_EQ(statusSpy[0], (QVariantList{"dnd", "anna"}));
    // Unlike conuser and status, a msg frame is passed on as one text, with author and message
    // still joined by the semicolon.
    server.sendFrame("msg", "anna;привет, мир");
    ASSERT_TRUE(QTest::qWaitFor([&] { return lineSpy.count() == 1; }, 5000));
    EXPECT_EQ(lineSpy[0].at(0).toString(), "anna;привет, мир");
    server.sendFrame("disuser", "anna");
    ASSERT_TRUE(QTest::qWaitFor([&] { return leftSpy.count() == 1; }, 5000));
    EXPECT_EQ(leftSpy[0].at(0).toString(), "anna");

    client.sendMessage("строка\r\nещё €");
    client.sendStatus("dnd");
    // Waiting for the status frame covers the message too: it was sent first, and TCP keeps the
    // order.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.framesOf("status").isEmpty(); }, 5000));
    EXPECT_EQ(server.framesOf("msg")[0].data, "строка\r\nещё €"); // € exists in windows-1251
    EXPECT_EQ(server.framesOf("status")[0].data, "dnd");

    // The server closing: no line in the log, nothing reconnects.
    server.closeClient();
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.connected() == 0; }, 5000));
    // Still the two lines from connecting and authorising.
    EXPECT_EQ(systemSpy.count(), 2);
    EXPECT_EQ(server.connections(), 1);
}

TEST_F(ChatClientTest, AuthRepliesBelowTheFirstIdCloseTheConnection) {
    struct Case {
        const char* reply;
        const char* box; // nullptr: closed without a message
    };
    // Text that is not a number counts as 0, so "abc" and the empty reply get the same box as "0".
    // 999 and -5 are numbers below 1000 without a text of their own, so the connection closes
    // silently.
    const Case cases[] = {
        {"0", "Неопознанная ошибка"},
        {"1", "Это имя пользователя уже используется"},
        {"2", "С вашего IP уже установлено соединение"},
        {"999", nullptr},
        {"-5", nullptr},
        {"abc", "Неопознанная ошибка"},
        {"", "Неопознанная ошибка"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // Each case has its own boxes, server and client, so a closed connection or a shown box
        // cannot leak into the next. The value table is shared, and each reply overwrites "id" in
        // it.
        test::FakeMessageBoxes caseBoxes;
        TestChatServer caseServer;
        ChatClient caseClient(values, caseBoxes);
        caseClient.setPort(caseServer.port());
        QSignalSpy authorisedSpy(&caseClient, &ChatClient::authorised);
        // Starts at -1, which connected() is not expected to return, so a box that was never shown
        // differs from one shown while closed (0) or open (1). The order of closing and showing
        // can only be seen from inside the callback.
        int connectedWhileBoxShown = -1;
        caseBoxes.onShow = [&] { connectedWhileBoxShown = caseClient.connected(); };

        caseClient.connectToServer();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !caseServer.framesOf("auth").isEmpty(); }, 5000));
        caseServer.sendFrame("auth", c.reply);
        ASSERT_TRUE(caseServer.waitForDisconnect());
        EXPECT_EQ(caseClient.connected(), 0);
        EXPECT_EQ(authorisedSpy.count(), 0);
        // The reply is stored as the id even when it refuses the user.
        EXPECT_EQ(values.text("id"), c.reply);
        if (c.box) {
            ASSERT_EQ(caseBoxes.shown.size(), 1u);
            EXPECT_EQ(caseBoxes.shown[0].text, QString::fromUtf8(c.box));
            EXPECT_EQ(caseBoxes.shown[0].caption, "Ошибка");
            EXPECT_EQ(caseBoxes.shown[0].icon, MessageBoxes::Icon::Error);
            EXPECT_FALSE(caseBoxes.shown[0].question);
            EXPECT_EQ(connectedWhileBoxShown, 0); // closed before the box
        } else {
            EXPECT_TRUE(caseBoxes.shown.empty());
        }
    }
}

TEST_F(ChatClientTest, SuccessfulIdsTravelUnchanged) {
    // The id has to be kept as text. As a number, "01234" would come back as 1234, and thirty
    // digits do not fit into 64 bits.
    for (const QString id : {"1000", "01234", "123456789012345678901234567890"}) {
        SCOPED_TRACE(id.toStdString());
        TestChatServer caseServer;
        ChatClient caseClient(values, boxes);
        caseClient.setPort(caseServer.port());
        QSignalSpy authorisedSpy(&caseClient, &ChatClient::authorised);
        caseServer.setAuthReply(id);
        caseClient.connectToServer();
        ASSERT_TRUE(QTest::qWaitFor([&] { return authorisedSpy.count() == 1; }, 5000));
        // Calls the timer's handler directly, so the case does not have to wait a second for the
        // list request.
        caseClient.listTimerTick();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !caseServer.framesOf("list").isEmpty(); }, 5000));
        EXPECT_EQ(caseServer.framesOf("list")[0].data, id);
        EXPECT_EQ(caseClient.connected(), 1);
    }
}

TEST_F(ChatClientTest, BadInputLeavesTheConnectionWorking) {
    QSignalSpy presentSpy(&client, &ChatClient::userPresent);
    QSignalSpy lineSpy(&client, &ChatClient::chatLineReceived);
    connectAndAuthenticate();

    // Random bytes, an unknown command, a frame split over two reads, a 1 MB frame.
    QByteArray noise;
    // 7919 is odd, so the product runs through all 256 byte values before it repeats: 0, 239, 222
    // and so on. 4096 bytes hold each value 16 times.
    for (int i = 0; i < 4096; ++i)
        noise += static_cast<char>((i * 7919) % 256);
    server.sendBytes(noise);
    // The pauses between the sends help them arrive as separate reads; the client treats each read
    // as a chunk of its own.
    QTest::qWait(50);
    server.sendFrame("ping", "anna;x");
    QTest::qWait(50);
    // Builds the wire bytes by hand to be able to cut them. The frame has 7 + 10 + 8 = 25 bytes,
    // sent as 10 and then 15, and neither part has both an opening and a closing tag.
    const std::string frame = scrambleChat(buildChatFrame("msg", "anna;split"), build::kChatKey);
    server.sendBytes(QByteArray(frame.data(), 10));
    QTest::qWait(100);
    server.sendBytes(QByteArray(frame.data() + 10, static_cast<qsizetype>(frame.size() - 10)));
    QTest::qWait(100);
    // The parts are not joined across reads, so no line comes out.
    EXPECT_EQ(lineSpy.count(), 0);
    // Nothing is expected of this frame itself, because the number of reads it takes is not fixed.
    server.sendFrame("msg", "anna;" + QString(1 << 20, 'x'));
    QTest::qWait(200);

    // Still listening: a frame on its own read gets through.
    for (int attempt = 0; attempt < 50 && presentSpy.isEmpty(); ++attempt) {
        // Sent again up to 50 times, 50 ms apart, because a frame that shares a read with the rest
        // of the big one is lost. One that arrives alone is enough.
        server.sendFrame("conuser", "on;boris");
        QTest::qWait(50);
    }
    ASSERT_FALSE(presentSpy.isEmpty());
    EXPECT_EQ(presentSpy[0], (QVariantList{"on", "boris"}));
    EXPECT_EQ(client.connected(), 1);
}

TEST_F(ChatClientTest, ServerClosingAtOnceOrNotListening) {
    server.setCloseOnConnect(true);
    client.connectToServer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.connections() == 1; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.connected() == 0; }, 5000));
    // A connection lost before any auth reply shows no message box.
    EXPECT_TRUE(boxes.shown.empty());

    // A port nobody listens on: silence, no retry.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        // Port 0 lets the system choose a free port. The probe stops listening at the end of this
        // block, which leaves a port number that was just free.
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    ChatClient refused(values, boxes);
    refused.setPort(closedPort);
    QSignalSpy connectedSpy(&refused, &ChatClient::connectionEstablished);
    refused.connectToServer();
    // The absence of a signal cannot be waited for, so a fixed pause has to do.
    QTest::qWait(200);
    EXPECT_EQ(connectedSpy.count(), 0);
    EXPECT_EQ(refused.connected(), 0);

    // An empty host name gives no address: nothing happens.
    values.set("chat_host_name", "");
    ChatClient nowhere(values, boxes);
    nowhere.connectToServer();
    QTest::qWait(100);
    EXPECT_EQ(nowhere.connected(), 0);
    EXPECT_TRUE(boxes.shown.empty());
}

} // namespace
} // namespace relquill
