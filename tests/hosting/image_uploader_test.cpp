// Uploads to a test image host on 127.0.0.1: what the host is sent, the addresses read from its
// replies, a few at a time, and a host that is down, slow, refuses or answers garbage.
#include "cli/cli_shots_upload.h"
#include "hosting/image_uploader.h"
#include "hosting/qt_reply_readers.h"
#include "support/logged_warnings.h"
#include "support/test_forum/test_certificates.h"
#include "test_image_host.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <sys/stat.h>

namespace relquill {
namespace {

// Supplies the pictures, an uploader description for a given test host, and run(), which takes one
// upload from start to result. The network manager is shared by the uploaders of a test and
// outlives them, as they are locals of the test body.
struct Uploads : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QStringList pictures(int count) {
        QStringList files;
        for (int i = 0; i < count; ++i) {
            // The names hold a space and Cyrillic letters to try the encoding of file names. The
            // content ends in the picture's number, so a host can be shown to have received the
            // right bytes; it need not be a real image.
            const QString file = folder.filePath(QStringLiteral("снимок %1.png").arg(i));
            QFile out(file);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            out.write("\x89PNG picture " + QByteArray::number(i));
            files << file;
        }
        return files;
    }

    // Describes an upload that uses most kinds of field at once. The space in "K 1" shows whether
    // parameters are percent-encoded, {filename} whether placeholders in arguments are filled in,
    // and the dotted paths whether nested JSON is read. The key in the header is a text the tests
    // can search for in errors and warnings.
    static CustomUploader uploaderFor(const test::TestImageHost& host) {
        CustomUploader uploader;
        uploader.requestUrl = host.address().toStdString();
        uploader.parameters = {{"key", "K 1"}};
        uploader.headers = {{"Authorization", "Bearer SECRET-KEY"}};
        uploader.arguments = {{"album", "{filename}"}};
        uploader.fileFormName = "image";
        uploader.url = "{json:data.link}";
        uploader.thumbnailUrl = "{json:data.thumb}";
        uploader.errorMessage = "{json:error.message}";
        return uploader;
    }

    // Runs one upload to its end.
    QList<UploadedPicture> run(ImageUploader& uploader, const CustomUploader& file,
                               const QStringList& files) {
        // The spy must be connected before upload(), which may emit finished before it returns.
        QSignalSpy finished(&uploader, &ImageUploader::finished);
        EXPECT_TRUE(uploader.upload(file, files));
        EXPECT_TRUE(!finished.isEmpty() || finished.wait(20000)); // it may end before it sends anything
        // If the run did not end in time, the list is empty, so the callers' size checks stop the
        // test before they index into it.
        return finished.isEmpty() ? QList<UploadedPicture>{}
                                  : finished.at(0).at(0).value<QList<UploadedPicture>>();
    }

    QTemporaryDir folder;
    QNetworkAccessManager network;
};

test::HostAnswer answer(int status, const QByteArray& body, const QByteArray& type = "application/json") {
    test::HostAnswer answer;
    answer.status = status;
    answer.body = body;
    answer.contentType = type;
    return answer;
}

test::HostAnswer silence() {
    test::HostAnswer answer;
    answer.silent = true;
    return answer;
}

// Builds the reply that the paths in uploaderFor() expect, with the number in both addresses so
// that a test can tell which request they answer.
test::HostAnswer linkTo(int number) {
    return answer(200, "{\"data\":{\"link\":\"http://127.0.0.1/i/" + QByteArray::number(number) +
                           ".png\",\"thumb\":\"http://127.0.0.1/t/" + QByteArray::number(number) +
                           ".png\"}}");
}

test::HostAnswer redirect(const QByteArray& to) {
    test::HostAnswer answer;
    // Under status 307 the same method and body go to the new address, so following it means
    // sending the picture again.
    answer.status = 307;
    answer.headers = {{"Location", to}};
    return answer;
}

TEST_F(Uploads, AMultipartFormCarriesThePictureAndTheFilesFieldsAndTheRepliesGiveTheAddresses) {
    test::TestImageHost host([](const test::HostRequest& request, int) {
        // The answer depends on the picture in the body and not on the order of arrival, since
        // uploads overlap. The results must still come back in the order of the files given.
        return linkTo(request.body.contains("снимок 1.png") ? 1 : 0);
    });
    ImageUploader uploader(network);
    QSignalSpy progressed(&uploader, &ImageUploader::progressed);
    const QStringList files = pictures(2);
    const QList<UploadedPicture> done = run(uploader, uploaderFor(host), files);
    ASSERT_EQ(done.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(done[i].file, files[i]);
        EXPECT_EQ(done[i].error, "");
        EXPECT_EQ(done[i].url, QStringLiteral("http://127.0.0.1/i/%1.png").arg(i));
        EXPECT_EQ(done[i].thumbnail, QStringLiteral("http://127.0.0.1/t/%1.png").arg(i));
    }
    ASSERT_EQ(host.requests().size(), 2);
    // Either picture may have arrived first, so the checks below stop before the number in the
    // name.
    const test::HostRequest& request = host.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/upload?key=K%201");
    EXPECT_EQ(request.header("Authorization"), "Bearer SECRET-KEY");
    EXPECT_TRUE(request.header("Content-Type").startsWith("multipart/form-data; boundary="));
    EXPECT_TRUE(request.body.contains("name=\"image\"; filename=\"снимок ")) << request.body.toStdString();
    EXPECT_TRUE(request.body.contains("Content-Type: image/png"));
    EXPECT_TRUE(request.body.contains("\x89PNG picture "));
    EXPECT_TRUE(request.body.contains("name=\"album\"\r\n\r\nснимок ")) << "{filename} in an argument";
    ASSERT_FALSE(progressed.isEmpty());
    // The last progress report must have sent equal to total, so that a bar driven by it ends
    // full.
    EXPECT_EQ(progressed.last().at(0), progressed.last().at(1));
    EXPECT_GT(progressed.last().at(1).toLongLong(), 0);
    EXPECT_FALSE(uploader.running());
}

TEST_F(Uploads, ABinaryBodyIsThePictureAlone) {
    test::TestImageHost host(
        [](const test::HostRequest&, int) { return answer(201, "https://i.example/x.png", "text/plain"); });
    // Changes the common description to a bare body: the request has the picture's bytes and its
    // type with no form around them, and {response} takes the whole reply as the address. A 201
    // counts as success just like a 200.
    CustomUploader file = uploaderFor(host);
    file.method = "PUT";
    file.body = UploadBody::Binary;
    file.url = "{response}";
    file.thumbnailUrl.clear();
    ImageUploader uploader(network);
    const QList<UploadedPicture> done = run(uploader, file, pictures(1));
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0].url, "https://i.example/x.png");
    EXPECT_EQ(done[0].thumbnail, "");
    ASSERT_EQ(host.requests().size(), 1);
    EXPECT_EQ(host.requests()[0].method, "PUT");
    EXPECT_EQ(host.requests()[0].body, "\x89PNG picture 0");
    EXPECT_EQ(host.requests()[0].header("Content-Type"), "image/png");
}

TEST_F(Uploads, AFewAtATime) {
    test::TestImageHost host([](const test::HostRequest&, int number) {
        test::HostAnswer answer = linkTo(number);
        // The delay holds each request open long enough for the uploads to overlap; with instant
        // answers the host might see only one at a time.
        answer.delay = 150;
        return answer;
    });
    ImageUploader uploader(network);
    const QList<UploadedPicture> done = run(uploader, uploaderFor(host), pictures(7));
    ASSERT_EQ(done.size(), 7);
    for (const UploadedPicture& picture : done)
        EXPECT_EQ(picture.error, "");
    // Exactly 3 checks both sides: no more than three run together, and seven pictures are enough
    // to use all three places.
    EXPECT_EQ(host.mostAtOnce(), 3);
}

TEST_F(Uploads, AHostThatRefusesIsDownSlowOrAnswersGarbageGivesTheCauseAndNoAddress) {
    // The port is taken from a server that listened for a moment and was closed again, so that
    // nothing should be listening when the upload to it is tried further down.
    quint16 closedPort = 0;
    {
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        closedPort = closed.serverPort();
    }
    // 2 << 20 is 2,097,152 bytes, twice the limit of 1024 KiB named in the expected error.
    const QByteArray huge(2 << 20, 'x');
    // Each error is compared as a beginning only, since some messages go on with more of the
    // reply. The redirect case has an empty one, which fits anything; the check that the error is
    // not empty covers it.
    const struct {
        const char* name;
        test::HostAnswer answer;
        const char* error;
    } cases[] = {
        {"refuses with its message", answer(413, R"({"error":{"message":"Файл слишком большой"}})"),
         "хост отказал (HTTP 413): Файл слишком большой"},
        {"refuses without one", answer(500, "<h1>Internal\r\nError</h1>", "text/html"),
         "хост отказал (HTTP 500): <h1>Internal Error</h1>"},
        {"says no with success", answer(200, R"({"success":false,"error":{"message":"Нет ключа"}})"),
         "хост отказал: Нет ключа"},
        {"answers garbage", answer(200, "<html>oops</html>", "text/html"),
         "хост не дал адреса картинки: <html>oops</html>"},
        {"gives a script address", answer(200, R"j({"data":{"link":"javascript:alert(1)"}})j"),
         "хост не дал адреса картинки"},
        {"answers too much", answer(200, huge), "ответ хоста длиннее 1024 КиБ"},
        {"is slow", silence(), "хост не ответил за 0.3 с (127.0.0.1)"},
        {"redirects forever", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestImageHost host([&](const test::HostRequest&, int) { return c.answer; });
        const bool loop = std::string(c.name) == "redirects forever";
        // The answerer is replaced after the host is built because it needs the host's own address
        // to send requests back to.
        if (loop) // every request back to the host itself

            host.setAnswerer([&](const test::HostRequest&, int) { return redirect(host.address()); });
        test::LoggedWarnings warnings;
        ImageUploader uploader(network);
        // Given in milliseconds; 300 appears in the message as 0.3 с.
        uploader.setTimeout(300);
        const QList<UploadedPicture> done = run(uploader, uploaderFor(host), pictures(1));
        ASSERT_EQ(done.size(), 1);
        EXPECT_FALSE(done[0].error.isEmpty());
        EXPECT_TRUE(done[0].error.startsWith(QString::fromUtf8(c.error))) << done[0].error.toStdString();
        EXPECT_EQ(done[0].url, "");
        // Replies and addresses are quoted in errors and may be logged, so both are searched for
        // the key sent in the header.
        EXPECT_FALSE(done[0].error.contains("SECRET"));
        EXPECT_FALSE(test::LoggedWarnings::texts().join(' ').contains("SECRET"));
        // A failed upload is not tried again: the host sees at most one request, or for the loop
        // the first one and as many redirects as are allowed.
        EXPECT_LE(host.requests().size(), loop ? 1 + ImageUploader::kMostRedirects : 1);
    }

    CustomUploader down;
    down.requestUrl = "http://127.0.0.1:" + std::to_string(closedPort) + "/upload";
    down.fileFormName = "image";
    down.url = "{json:url}";
    ImageUploader uploader(network);
    // The second file does not exist. In one run each picture gets its own cause, and the
    // unreachable host of the first does not hide the unreadable file of the second.
    const QList<UploadedPicture> done = run(uploader, down, pictures(1) << folder.filePath("missing.png"));
    ASSERT_EQ(done.size(), 2);
    EXPECT_EQ(done[0].error, "хост недоступен (127.0.0.1)");
    EXPECT_TRUE(done[1].error.startsWith("не прочитать ")) << done[1].error.toStdString();
}

TEST_F(Uploads, CancelEndsTheRunWithEveryPictureNotDone) {
    test::TestImageHost host([](const test::HostRequest&, int) { return silence(); });
    ImageUploader uploader(network);
    QSignalSpy finished(&uploader, &ImageUploader::finished);
    ASSERT_TRUE(uploader.upload(uploaderFor(host), pictures(5)));
    EXPECT_FALSE(uploader.upload(uploaderFor(host), pictures(1))) << "one run at a time";
    // Waits until three of the five pictures are with the silent host, so the cancel meets both
    // uploads under way and pictures still waiting for their turn.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.requests().size() == 3; }, 5000));
    uploader.cancel();
    // Checked without another wait, so cancel() has to emit finished before it returns. The
    // pictures that had not been started are reported as cancelled too.
    ASSERT_EQ(finished.size(), 1);
    const QList<UploadedPicture> done = finished.at(0).at(0).value<QList<UploadedPicture>>();
    ASSERT_EQ(done.size(), 5);
    for (const UploadedPicture& picture : done)
        EXPECT_EQ(picture.error, "отменено");
    EXPECT_FALSE(uploader.running());
}

TEST_F(Uploads, AHostWhoseCertificateIsNotTrustedGetsNothing) {
    const test::TestCertificates certificates;
    ASSERT_TRUE(certificates.ok()) << certificates.error().toStdString();
    using Server = test::TestCertificates::Server;
    // One certificate is signed by the tests' own authority and one by itself. The uploader must
    // refuse both, as neither leads to an authority the system knows.
    for (const Server server : {Server::Good, Server::SelfSigned}) { // the tests' CA is no CA of the system
        test::TestImageHost host([](const test::HostRequest&, int number) { return linkTo(number); },
                                 certificates.certificate(server), certificates.key(server));
        ImageUploader uploader(network);
        const QList<UploadedPicture> done = run(uploader, uploaderFor(host), pictures(1));
        ASSERT_EQ(done.size(), 1);
        EXPECT_EQ(done[0].error, "хост не прошёл проверку TLS (127.0.0.1)");
        EXPECT_EQ(done[0].url, "");
        // Verification fails while the connection is being set up, before any HTTP is sent, so the
        // host must have no request at all, not even one it failed to answer.
        EXPECT_TRUE(host.requests().isEmpty()) << "the picture went to an unverified host";
    }
}

TEST_F(Uploads, TheFileNameGoesIntoTheRequestAddressPercentEncoded) {
    test::TestImageHost host([](const test::HostRequest&, int number) { return linkTo(number); });
    CustomUploader file = uploaderFor(host);
    // The placeholder stands both in the path and in the query. The parameters are cleared so that
    // the target consists of this address alone and can be compared whole.
    file.requestUrl = host.address("/up/{filename}?n={filename}").toStdString();
    file.parameters.clear();
    ImageUploader uploader(network);
    const QList<UploadedPicture> done = run(uploader, file, pictures(1));
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0].error, "");
    ASSERT_EQ(host.requests().size(), 1);
    const QByteArray name = QUrl::toPercentEncoding(QStringLiteral("снимок 0.png"));
    EXPECT_EQ(host.requests()[0].target, "/up/" + name + "?n=" + name);
}

// The uploader's key and the picture go only to the origin of its address, however the host redirects.
TEST_F(Uploads, RedirectsAreFollowedWithinTheOriginOnly) {
    // Listens on another port of the same machine. A different port makes a different origin, even
    // though the address is the same, and this host would give a valid link if anything reached
    // it.
    test::TestImageHost elsewhere([](const test::HostRequest&, int number) { return linkTo(number); });
    const struct {
        const char* name;
        bool sameOrigin;
        const char* error;
    } cases[] = {
        {"to another path of the host", true, ""},
        {"to another port", false, "хост перенаправил загрузку на другой адрес (127.0.0.1): не отправлено"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestImageHost host([](const test::HostRequest&, int number) { return linkTo(number); });
        host.setAnswerer([&](const test::HostRequest& request, int number) {
            // Only the upload address redirects; /moved on the same host answers with a link, so a
            // followed redirect ends in success.
            if (request.target.startsWith("/upload"))
                return redirect(c.sameOrigin ? host.address("/moved") : elsewhere.address("/moved"));
            return linkTo(number);
        });
        ImageUploader uploader(network);
        const QList<UploadedPicture> done = run(uploader, uploaderFor(host), pictures(1));
        ASSERT_EQ(done.size(), 1);
        EXPECT_EQ(done[0].error, QString::fromUtf8(c.error));
        EXPECT_EQ(done[0].url.isEmpty(), !c.sameOrigin);
        if (c.sameOrigin) {
            // The two requests are the original and the repeated one. The second must carry the
            // header and the picture again, or the host could not accept the upload at the new
            // address.
            ASSERT_EQ(host.requests().size(), 2);
            EXPECT_EQ(host.requests()[1].target, "/moved");
            EXPECT_EQ(host.requests()[1].header("Authorization"), "Bearer SECRET-KEY");
            EXPECT_TRUE(host.requests()[1].body.contains("\x89PNG picture 0"));
        }
        EXPECT_FALSE(done[0].error.contains("SECRET"));
    }
    EXPECT_TRUE(elsewhere.requests().isEmpty()) << "the key went to another origin";
}

TEST_F(Uploads, AReplyThatTricklesEndsAtTheTotalLimitAndAnIdleOneAtTheIdleLimit) {
    const struct {
        const char* name;
        test::HostAnswer answer;
        const char* error;
    } cases[] = {
        {"trickles",
         [] {
             test::HostAnswer trickling = linkTo(1);
             // The spaces after the JSON make the reply long without making it invalid, so the run
             // fails on time and not on the content.
             trickling.body += QByteArray(4000, ' ');
             trickling.trickle = 20;
             return trickling;
         }(),
         "загрузка не уложилась в 0.5 с (127.0.0.1)"},
        {"says nothing", silence(), "хост не ответил за 0.3 с (127.0.0.1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestImageHost host([&](const test::HostRequest&, int) { return c.answer; });
        ImageUploader uploader(network);
        const bool trickles = c.answer.trickle > 0;
        // In each case one limit is short and the other a minute long, so the message shows which
        // one ended the run. Data that keeps coming holds off the idle limit, which leaves the
        // total of 500 ms (0.5 с) to stop the trickling reply; the silent host meets the idle
        // limit of 300 ms (0.3 с).
        uploader.setTimeout(trickles ? 60000 : 300);
        uploader.setTotalTimeout(trickles ? 500 : 60000);
        const QList<UploadedPicture> done = run(uploader, uploaderFor(host), pictures(1));
        ASSERT_EQ(done.size(), 1);
        EXPECT_EQ(done[0].error, QString::fromUtf8(c.error));
        EXPECT_EQ(done[0].url, "");
    }
}

// A link planted where a screenshot was to be never makes another file the picture.
TEST_F(Uploads, APictureIsReadWithoutFollowingALinkAtItsName) {
    const QString secret = folder.filePath(QStringLiteral("private.txt"));
    {
        QFile out(secret);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("PRIVATE-CONTENT");
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const QString linked = folder.filePath(QStringLiteral("снимок 0.png"));
    ASSERT_TRUE(QFile::link(secret, linked));
    const QString pipe = folder.filePath(QStringLiteral("снимок 1.png"));
    // An ordinary open of a named pipe for reading waits until someone opens it for writing, and
    // nobody does here, so the uploader has to turn the pipe down without hanging.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString linkedFolder = folder.filePath(QStringLiteral("снимок 2.png"));
    // A link to a folder is reported as a link as well, not as a folder that cannot be read.
    ASSERT_TRUE(QFile::link(folder.path(), linkedFolder));

    test::TestImageHost host([](const test::HostRequest&, int number) { return linkTo(number); });
    ImageUploader uploader(network);
    const QList<UploadedPicture> done = run(uploader, uploaderFor(host), {linked, pipe, linkedFolder});
    ASSERT_EQ(done.size(), 3);
    EXPECT_EQ(done[0].error, "не прочитать " + linked + ": это ссылка");
    EXPECT_EQ(done[1].error, "не прочитать " + pipe);
    EXPECT_EQ(done[2].error, "не прочитать " + linkedFolder + ": это ссылка");
    for (const UploadedPicture& picture : done)
        EXPECT_EQ(picture.url, "");
    // The message after << is evaluated only when the check fails, so the first request is looked
    // up only if there is one.
    EXPECT_TRUE(host.requests().isEmpty()) << host.requests()[0].body.toStdString();
}

// Readers that hold the reading until it is stopped, noting the thread they ran on.
class HeldReaders : public ReplyReaders {
public:
    ReplyAnswers answer(std::string_view, const ReplyQuestions& questions, std::size_t,
                        const std::atomic<bool>* stop) const override {
        thread = QThread::currentThread();
        entered = true;
        for (int i = 0; i < 20000 && !(stop && *stop); ++i) // gives up after 20 s, so a fault ends
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Notes whether the loop ended through the stop or by running out of tries. The stop
        // pointer may be null, so it is tested before it is read.
        sawStop = stop && *stop;
        left = true;
        ReplyAnswers answers;
        // Answers every XML question with a valid address even after a stop, so a run that took up
        // the late answer would show it as a success.
        answers.xml.assign(questions.xmlPaths.size(), std::string("http://127.0.0.1/held.png"));
        return answers;
    }
    // answer() is const, so what it records must be mutable; it is atomic because the test reads
    // it from another thread while the reading goes on.
    mutable std::atomic<QThread*> thread{nullptr};
    mutable std::atomic<bool> entered{false};
    mutable std::atomic<bool> sawStop{false};
    mutable std::atomic<bool> left{false};
};

TEST_F(Uploads, RepliesAreReadOffTheWindowThreadAndAStopEndsTheRunAtOnce) {
    test::TestImageHost host(
        [](const test::HostRequest&, int) { return answer(200, "<a>x</a>", "text/xml"); });
    CustomUploader file = uploaderFor(host);
    // The address must come from XML, which gives the uploader a question to put to the held
    // readers.
    file.url = "{xml:/a}";
    const auto readers = std::make_shared<HeldReaders>();
    ImageUploader uploader(network);
    uploader.setReplyReaders(readers);
    QSignalSpy finished(&uploader, &ImageUploader::finished);
    ASSERT_TRUE(uploader.upload(file, pictures(1)));
    // Waits until the reader is inside answer(); cancelling sooner would test a run whose reply
    // had not been handed over yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return readers->entered.load(); }, 20000));
    EXPECT_NE(readers->thread.load(), QThread::currentThread());
    EXPECT_TRUE(uploader.running()) << "the run ended while its reply was still being read";
    uploader.cancel();
    // finished must have been emitted inside cancel(), without waiting for the reader's thread to
    // come back.
    ASSERT_EQ(finished.size(), 1) << "the stop waited for the reading";
    const QList<UploadedPicture> done = finished.at(0).at(0).value<QList<UploadedPicture>>();
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0].error, "отменено");
    // The reader gives up after about 20 seconds at the latest, so 30 are enough to see it leave.
    // sawStop is written before left, so it is settled once left is true.
    ASSERT_TRUE(QTest::qWaitFor([&] { return readers->left.load(); }, 30000));
    EXPECT_TRUE(readers->sawStop) << "the reading was not told to stop";
}

TEST_F(Uploads, TheCommandLineUploadEndsWhateverBecomesOfThePictures) {
    test::TestImageHost host([](const test::HostRequest&, int number) { return linkTo(number); });
    const QStringList made = pictures(1);
    const struct {
        const char* name;
        // In the first case neither file exists, so the run can end before any request is sent and
        // uploadShots() must still return. Its error is that of the first picture alone, though
        // both fail. Nothing reaches the host, so the uploaded picture of the second case gets
        // number 1.
        std::vector<std::filesystem::path> files;
        std::string error;
        std::string bbcode;
    } cases[] = {
        {"every picture fails before it is sent",
         {folder.filePath("a.png").toStdString(), folder.filePath("b.png").toStdString()},
         "a.png: не прочитать " + folder.filePath("a.png").toStdString(),
         ""},
        {"uploaded", {made[0].toStdString()}, "", "http://127.0.0.1/i/1.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ShotsUpload uploaded = uploadShots(c.files, uploaderFor(host));
        EXPECT_EQ(uploaded.error, c.error);
        // Searching for an empty text succeeds in any string, so for the failing case it is the
        // next check that requires the BBCode to be empty.
        EXPECT_NE(uploaded.bbcode.find(c.bbcode), std::string::npos) << uploaded.bbcode;
        EXPECT_EQ(uploaded.bbcode.empty(), c.bbcode.empty());
    }
}

} // namespace
} // namespace relquill
