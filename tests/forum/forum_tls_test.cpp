#include "forum/forum_requests.h"
#include "forum/forum_scheme.h"
#include "forum/forum_session.h"

#include "core/named_values.h"
#include "forum/login_fields.h"
#include "support/fake_platform.h"
#include "support/test_files.h"
#include "support/test_forum/delaying_proxy.h"
#include "support/test_forum/test_certificates.h"
#include "support/test_forum/test_forum.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace relquill {
namespace {

using test::FakeMessageBoxes;
using test::TestCertificates;
using test::TestForum;
using Server = TestCertificates::Server;

const QString kNoFormId = QString::fromUtf8("Не могу получить рефер.\r\nНет доступа к серверу или\r\nсервак "
                                            "вообще сейчас лежит...\r\nСтоит проверить брендмауэр\r\nили "
                                            "попытаться зайти позднее. ");

struct Fields : LoginFields {
    QString userName() const override { return QStringLiteral("member"); }
    QString password() const override { return QStringLiteral("secret"); }
};

// A session pointed at one forum, plain or TLS, with every message box written down.
class TlsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { certificates = std::make_unique<TestCertificates>(); }
    static void TearDownTestSuite() { certificates.reset(); }
    void SetUp() override { ASSERT_TRUE(certificates->ok()) << certificates->error().toStdString(); }

    // `port` is the forum's; over TLS the CA is trusted through `cafile` unless told otherwise.
    void pointAt(quint16 port, bool tls, bool trustTheCa = true) {
        values.set("host", "127.0.0.1");
        values.set(tls ? "https_port" : "port", port);
        values.set("https", tls ? "1" : "0");
        values.set("cafile", trustTheCa ? certificates->caFile().toStdString() : std::string());
    }
    void serve(TestForum& forum, Server server) {
        forum.setTls(certificates->certificate(server), certificates->key(server));
        ASSERT_TRUE(forum.listen());
    }
    bool waitForBox(int timeoutMs = 5000) {
        return QTest::qWaitFor([&] { return !boxes.shown.empty(); }, timeoutMs);
    }
    bool waitForPage() {
        return QTest::qWaitFor([&] { return pages.count() > 0; }, 8000);
    }

    static std::unique_ptr<TestCertificates> certificates;
    NamedValues values;
    FakeMessageBoxes boxes;
    Fields fields;
    ForumSession session{values, boxes, fields};
    QSignalSpy pages{&session, &ForumSession::pageParsed};
};

std::unique_ptr<TestCertificates> TlsTest::certificates;

TEST_F(TlsTest, TheFourLogInRequestsAreByteIdenticalOverTlsAndPlain) {
    TestForum plain;
    ASSERT_TRUE(plain.listen());
    TestForum secure;
    serve(secure, Server::Good);

    pointAt(plain.port(), false);
    session.logIn();
    ASSERT_TRUE(waitForPage());
    pages.clear();
    pointAt(secure.port(), true);
    session.logIn();
    ASSERT_TRUE(waitForPage());

    EXPECT_TRUE(boxes.shown.empty());
    ASSERT_EQ(plain.requests().size(), 4);
    ASSERT_EQ(secure.requests().size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(secure.requests()[i].bytes, plain.requests()[i].bytes) << i;
        EXPECT_EQ(secure.requests()[i].connection, 1) << i; // one kept-alive connection
    }
    EXPECT_EQ(secure.requests()[1].bytes.toStdString(), logInSubmissionRequest("member", "secret", "f0rm1d"));
    EXPECT_EQ(session.connected(), 1);

    // Polls go over the same encrypted connection.
    pages.clear();
    session.poll();
    ASSERT_TRUE(waitForPage());
    ASSERT_EQ(secure.requests().size(), 5);
    EXPECT_EQ(secure.requests()[4].bytes.toStdString(), forumPageRequest("portal.php?", "5e5510n1d"));
    EXPECT_EQ(secure.connectionCount(), 1);
}

// A forum far away (300 ms each way, as over a mobile link): the connect and the handshake take
// several round trips, yet every answer is waited for from its request on, and the log-in completes.
TEST_F(TlsTest, LogsInOverASlowLinkPlainAndEncrypted) {
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "TLS" : "plain");
        pages.clear();
        boxes.shown.clear();
        TestForum forum;
        if (tls)
            serve(forum, Server::Good);
        else
            ASSERT_TRUE(forum.listen());
        test::DelayingProxy link(forum.port(), 300);
        ASSERT_TRUE(link.listen());
        pointAt(link.port(), tls);
        session.logIn();
        ASSERT_TRUE(QTest::qWaitFor([&] { return pages.count() > 0 || !boxes.shown.empty(); }, 30000));
        EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].text.toStdString();
        ASSERT_EQ(forum.requests().size(), 4);
        EXPECT_EQ(forum.requests()[1].bytes.toStdString(),
                  logInSubmissionRequest("member", "secret", "f0rm1d"));
        EXPECT_EQ(values.text("sid"), "5e5510n1d");
        EXPECT_EQ(forum.connectionCount(), 1);
    }
}

// Certificates a careful client must refuse: the log-in stops with a box that names why, before
// the forum has read a single request.
TEST_F(TlsTest, EveryCertificateFaultStopsTheLogInBeforeAnythingIsSent) {
    struct Case {
        const char* name;
        Server server;
        bool trustTheCa;
        const char* reason;
    };
    const Case cases[] = {
        {"expired", Server::Expired, true, "срок действия сертификата сервера истёк"},
        {"for another host", Server::OtherHost, true, "сертификат выдан для другого адреса"},
        {"self-signed, not in cafile", Server::SelfSigned, true, "издателем, которому нет доверия"},
        {"issuer known only to cafile, no cafile", Server::Good, false, "издателем, которому нет доверия"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        TestForum forum;
        serve(forum, c.server);
        pointAt(forum.port(), true, c.trustTheCa);
        session.logIn();
        ASSERT_TRUE(waitForBox());
        EXPECT_TRUE(boxes.shown[0].text.contains(QString::fromUtf8(c.reason)))
            << boxes.shown[0].text.toStdString();
        EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("пароль не отправлен")));
        // A broken certificate is no reason to offer going without encryption.
        EXPECT_FALSE(boxes.shown[0].text.contains(QStringLiteral("https=0")));
        EXPECT_EQ(boxes.shown[0].icon, MessageBoxes::Icon::Error);
        // No empty reply follows to stack the form-id box on it.
        QTest::qWait(1300);
        EXPECT_EQ(boxes.shown.size(), 1u);
        EXPECT_TRUE(forum.requests().isEmpty());
        EXPECT_EQ(session.connected(), 0);
    }
}

// Servers that are not what a TLS forum should be: each ends in a clear box or the usual faulty
// reply, never with a request the server could read.
TEST_F(TlsTest, ServersThatBreakTheHandshakeGetNothing) {
    struct Case {
        const char* name;
        QByteArray answer; // what the server says to the client's first bytes, then it closes
        const char* reason;
    };
    const Case cases[] = {
        {"closes during the handshake", {}, "сервер закрыл соединение, не завершив установку шифрования"},
        {"plain HTTP on the HTTPS port",
         "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
         "сервер не отвечает по протоколу TLS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        QByteArray received;
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
            QTcpSocket* socket = server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [&, socket] {
                received += socket->readAll();
                socket->write(c.answer);
                socket->disconnectFromHost();
            });
        });
        pointAt(server.serverPort(), true);
        session.logIn();
        ASSERT_TRUE(waitForBox());
        EXPECT_TRUE(boxes.shown[0].text.contains(QString::fromUtf8(c.reason)))
            << boxes.shown[0].text.toStdString();
        EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("https=0")));
        QTest::qWait(1300);
        EXPECT_EQ(boxes.shown.size(), 1u);
        EXPECT_FALSE(received.isEmpty()); // the client's hello, nothing more
        EXPECT_FALSE(received.contains("ucp.php"));
        EXPECT_FALSE(received.contains("secret"));
    }
}

// A forum that does not speak TLS at all is never fallen back to: the member is told which setting
// lets such a forum be used, and the password stays home.
TEST_F(TlsTest, APlainForumThatNeverAnswersTheHelloIsToldWithTheSettingThatAllowsIt) {
    TestForum plain;
    ASSERT_TRUE(plain.listen());
    pointAt(plain.port(), true);
    session.logIn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return plain.connectionCount() == 1; }, 4000));
    QTest::qWait(300);
    session.transport().giveUpConnecting(); // as the connect wait would, later
    ASSERT_TRUE(waitForBox());
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("https=0"))) << boxes.shown[0].text.toStdString();
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("[net]")));
    EXPECT_TRUE(boxes.shown[0].text.contains(QString::fromUtf8("пароль не отправлен")));
    QTest::qWait(300);
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(plain.requests().isEmpty());
    EXPECT_EQ(session.connected(), 0);
}

TEST_F(TlsTest, GarbageAfterTheHandshakeIsAFaultyPageAndThePasswordStaysHome) {
    TestForum forum;
    serve(forum, Server::Good);
    forum.setFault(TestForum::Fault::Garbage);
    pointAt(forum.port(), true);
    session.logIn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return forum.requests().size() == 1; }, 4000));
    QTest::qWait(200);
    // Bytes that are no HTTP have no end but the connection's, or the wait's.
    session.transport().giveUpWaiting();
    ASSERT_TRUE(waitForBox());
    EXPECT_EQ(boxes.shown[0].text, kNoFormId);
    ASSERT_EQ(forum.requests().size(), 1);
    EXPECT_EQ(forum.requests()[0].bytes.toStdString(), logInPageRequest());
}

TEST_F(TlsTest, ACafileThatAddsNothingIsToldOnceAndTrustsNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString empty = dir.filePath(QStringLiteral("empty.pem"));
    ASSERT_FALSE(test::writeTestFile(empty, "not a certificate\n").isEmpty());
    struct Case {
        QString path;
        const char* problem;
    };
    const Case cases[] = {
        {dir.filePath(QStringLiteral("missing.pem")), "не найден"},
        {empty, "нет ни одного сертификата"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        boxes.shown.clear();
        TestForum forum;
        serve(forum, Server::Good);
        pointAt(forum.port(), true);
        values.set("cafile", c.path.toStdString());
        session.logIn();
        ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.shown.size() >= 2; }, 5000));
        EXPECT_TRUE(boxes.shown[0].text.contains(QString::fromUtf8(c.problem)))
            << boxes.shown[0].text.toStdString();
        EXPECT_TRUE(boxes.shown[0].text.contains(c.path));
        // The CA was not added, so the forum's certificate is not trusted.
        EXPECT_TRUE(boxes.shown[1].text.contains(QString::fromUtf8("нет доверия")));
        EXPECT_TRUE(forum.requests().isEmpty());
        // The next log-in does not tell it again.
        session.logIn();
        ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.shown.size() >= 3; }, 5000));
        EXPECT_FALSE(boxes.shown[2].text.contains(c.path));
    }
}

TEST(ForumAddressForBrowser, TakesTheSchemeOfTheForum) {
    struct Case {
        const char* address;
        bool https;
        const char* opened;
    };
    const Case cases[] = {
        {"http://forum.example/viewtopic.php?f=1", true, "https://forum.example/viewtopic.php?f=1"},
        {"http://forum.example", true, "https://forum.example"},
        {"HTTP://Forum.Example?x", true, "https://Forum.Example?x"},
        {"http://forum.example/viewtopic.php?f=1", false, "http://forum.example/viewtopic.php?f=1"},
        {"http://forum.example.evil/x", true, "http://forum.example.evil/x"},
        {"http://forum.example:8080/x", true, "http://forum.example:8080/x"},
        {"http://other.example/forum.example/", true, "http://other.example/forum.example/"},
        {"https://forum.example/x", true, "https://forum.example/x"},
        {"ftp://forum.example/x", true, "ftp://forum.example/x"},
        {"", true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(forumAddressForBrowser(c.address, "forum.example", c.https), c.opened) << c.address;
}

TEST(ForumUsesHttps, ConfigIniOverridesTheBuiltInChoice) {
    NamedValues values;
    const bool builtIn = forumUsesHttps(values);
    values.set("https", "");
    EXPECT_EQ(forumUsesHttps(values), builtIn);
    values.set("https", "1");
    EXPECT_TRUE(forumUsesHttps(values));
    values.set("https", "0");
    EXPECT_FALSE(forumUsesHttps(values));
}

} // namespace
} // namespace relquill
