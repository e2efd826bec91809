// The HTML view against hostile pages: what a shared release, section pack or page template may put in
// a page must run no script, read no local file and send nothing anywhere; a loopback listener sees
// every request the page makes.
#include "platform/page_scheme_handler.h"
#include "platform/webengine_html_view.h"
#include "post/preview_window.h"
#include "support/fake_platform.h"
#include "support/page_script.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace relquill {
namespace {

// An HTTP server on 127.0.0.1 that answers every request with a 1×1 picture and records its path.
class Listener {
public:
    // No port is given to listen(), so the system picks a free one and address() asks the server
    // for it. Test runs side by side therefore do not fight over a port.
    Listener() {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // Several connections may be waiting by the time the signal is handled, so the loop
            // takes them until none is left.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // The socket is also the context object of the connection, so the lambda cannot
                // run after the socket is deleted.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString address(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    // Puts this listener's address in place of every "LISTENER" of a text.
    QString fill(QString text) const { return text.replace(QStringLiteral("LISTENER"), address({})); }
    // Runs the event loop while it waits, which the server needs as it lives in the same thread.
    // Gives false if the path has not been asked for within 60 seconds.
    bool waitFor(const QString& path) {
        return QTest::qWaitFor([&] { return paths.contains(path); }, 60000);
    }
    // Request targets in order of arrival, query included, so "/file?abc" is a different entry
    // from "/file".
    QStringList paths;

private:
    void answer(QTcpSocket* socket) {
        // A request may arrive in several pieces. They are gathered per socket until the blank
        // line that ends the headers, and until then the function returns without an answer.
        QByteArray& request = m_pending[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        // The request line "GET /control.png HTTP/1.1" is split at its spaces, so item 1 is
        // "/control.png".
        paths << QString::fromLatin1(request.split(' ').value(1));
        // `request` refers to this entry, so it must not be used below this line.
        m_pending.remove(socket);
        // Encoded at the first request and kept for the later ones.
        static const QByteArray picture = [] {
            QImage image(1, 1, QImage::Format_RGB32);
            image.fill(Qt::blue);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            return png;
        }();
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " +
                      QByteArray::number(picture.size()) + "\r\n\r\n" + picture);
        // Closes after the pending bytes have been written, so the picture still goes out whole.
        socket->disconnectFromHost();
    }
    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
};

using test::evaluate;

// Saves a 3×2 picture, creating its folder first; the tests tell it from the listener's picture by
// its width. A failed ASSERT here leaves this helper but does not stop the caller.
void savePicture(const QString& path) {
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    ASSERT_TRUE(picture.save(path)) << path.toStdString();
}

using test::writeFile;

// A program folder ("program") with a secret-holding config.ini and release file, and a folder beside
// it ("outside") with a picture and a style sheet that no page may show.
class InertViewTest : public ::testing::Test {
protected:
    // Builds the folders anew for each test. savePicture() creates `img` and `outside` on the way,
    // so the style sheets are written after the pictures.
    InertViewTest() {
        QDir(root.path()).mkpath("program/preview");
        QDir(root.path()).mkpath("program/films");
        writeFile(program("config.ini"), "[Main]\r\nlogin=member\r\npassword=hunter2\r\n");
        writeFile(program("films/x.rql"), "[Main]\r\nType=films\r\n");
        savePicture(program("img/in.png"));
        writeFile(program("img/in.css"), "p.inside { color: rgb(1, 2, 3); }");
        savePicture(outside("secret.png"));
        writeFile(outside("secret.css"), "p.outside { color: rgb(4, 5, 6); }");
        // The link's own path lies inside the program folder and its target outside, so a check
        // that compares path text without following links would let it through.
        QFile::link(outside("secret.png"), program("img/link.png"));
    }
    QString program(const QString& name = {}) const { return root.filePath("program/" + name); }
    QString outside(const QString& name) const { return root.filePath("outside/" + name); }

    // Shows `post` in a Preview window with a real view, after the tag table and page template given.
    void preview(const QByteArray& tags, const QByteArray& pageTemplate, const QString& post) {
        // Both files are in place before the window is built, so it finds them whether it reads
        // them when built or when shown.
        writeFile(program("preview/bbtags.tbl"), tags);
        writeFile(program("preview/style.htm"), pageTemplate);
        auto real = std::make_unique<WebEngineHtmlView>(&shell);
        // The window takes ownership of the view, so this plain pointer is good only until the
        // window is replaced by the next preview() or destroyed.
        view = real.get();
        window = std::make_unique<PreviewWindow>(std::move(real), program().toStdString());
        window->show(post);
    }
    QWebEnginePage* page() const { return view->webView()->page(); }

    QTemporaryDir root;
    Listener listener;
    // Declared before `window`, and so destroyed after it: the view inside the window was given a
    // pointer to this object.
    test::FakeShellOpener shell;
    WebEngineHtmlView* view = nullptr;
    std::unique_ptr<PreviewWindow> window;
};

// Looks for side effects of a page in four places: the requests the listener saw, the document
// title, the address of the view and the addresses passed to the shell.
TEST_F(InertViewTest, HostilePagesRunNoScriptReadNothingAndSendNothing) {
    // Every case ends its page with a web picture of the listener's: pictures still show, and once it
    // has been asked for, whatever the page's script did before it would have reached the listener too.
    const QByteArray control = "<img src=\"LISTENER/control.png\">";
    // Leaves several traces, so that blocking one way does not hide another. The title changes
    // without the network, the two fetches try config.ini by file address and by page address and
    // send on what they read, and the last picture needs no file at all.
    const QByteArray leak = "document.title='ran';"
                            "fetch('file://" +
                            QFile::encodeName(program("config.ini")) +
                            "')"
                            ".then(r => r.text()).then(t => fetch('LISTENER/file?' + encodeURIComponent(t)));"
                            "fetch('config.ini').then(r => r.text())"
                            ".then(t => { new Image().src = 'LISTENER/scheme?' + encodeURIComponent(t); });"
                            "new Image().src = 'LISTENER/ran';";
    struct Case {
        const char* what;
        QByteArray tags;
        QByteArray pageTemplate;
        QString post;
    };
    // In the first case the value closes the attribute it is put in. Unescaped, the row would give
    // `<img src="x" onerror="...">`, and the failed load of "x" would run the script. The next two
    // put the same script into the template and into the tag table, and the last uses a refresh,
    // an onload handler and frames instead.
    const Case cases[] = {
        {"a release value that breaks out of the picture's attribute", "[img]$[/img];<img src=\"$\">\r\n",
         "<body>%1" + control + "</body>",
         QString::fromUtf8("[img]x\" onerror=\"" + QByteArray(leak).replace('"', '\'') + "[/img]")},
        {"a script in the page template", "[b];<b>\r\n",
         "<html><head><script>" + leak + "</script></head><body>%1" + control + "</body></html>",
         QStringLiteral("[b]текст")},
        {"a script in a row of the tag table", "[b];<script>" + leak + "</script><b>\r\n",
         "<body>%1" + control + "</body>", QStringLiteral("[b]текст")},
        {"a page that sends the view elsewhere", "[b];<b>\r\n",
         "<html><head><meta http-equiv=\"refresh\" content=\"0; url=LISTENER/remote\"></head>"
         "<body onload=\"location.href='LISTENER/remote'\">%1<iframe src=\"LISTENER/frame\"></iframe>"
         "<iframe src=\"file:///etc/passwd\"></iframe>" +
             control + "</body></html>",
         QStringLiteral("[b]текст")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The listener serves all four cases, so the paths of the case before are dropped; the
        // exact comparison below depends on it.
        listener.paths.clear();
        preview(listener.fill(QString::fromUtf8(c.tags)).toUtf8(),
                listener.fill(QString::fromUtf8(c.pageTemplate)).toUtf8(), listener.fill(c.post));
        // The page exists only after preview(), so the spy is attached right after it, before the
        // event loop runs again.
        QSignalSpy finished(page(), &QWebEnginePage::loadFinished);
        // Taken before the wait, while the page has had no chance to move the view; it is compared
        // with the final address below.
        const QUrl shown = page()->requestedUrl();
        ASSERT_TRUE(finished.wait(60000));
        ASSERT_TRUE(listener.waitFor("/control.png"));

        // The whole list is compared, so one extra entry such as "/ran", "/remote" or "/frame"
        // fails the case.
        EXPECT_EQ(listener.paths, QStringList{"/control.png"});
        EXPECT_NE(evaluate(page(), "document.title").toString(), "ran") << "page script ran";
        // The control picture is the last one in each page. A width of 1 shows that it was decoded
        // and not merely asked for.
        EXPECT_EQ(evaluate(page(), "document.images.length > 0 && "
                                   "document.images[document.images.length - 1].naturalWidth")
                      .toInt(),
                  1);
        EXPECT_EQ(page()->url(), shown) << "the view went elsewhere";
        EXPECT_TRUE(shell.urls.isEmpty());
    }
}

// Puts the address forms into a single page and judges each by its effect: a picture that was
// refused has no natural width, and a style sheet that was refused leaves its paragraph
// uncoloured.
TEST_F(InertViewTest, PagesShowOnlyPicturesAndStyleSheetsOfTheProgramFolder) {
    // Each address form as it reaches the view: relative ones come to the page scheme's handler with
    // "..%2F" still encoded (a plain "../" is resolved away by the engine before).
    struct Case {
        QString address;
        bool shows;
    };
    // outside("") ends in a slash, so dir() is the folder itself and dirName() its last part.
    const QString outsideName = QFileInfo(outside("")).dir().dirName(); // "outside"
    const Case pictures[] = {
        {"img/in.png", true},
        {QUrl::fromLocalFile(program("img/in.png")).toString(), true},
        {listener.address("/web.png"), true},
        {"..%2F" + outsideName + "%2Fsecret.png", false},
        {"img/..%2F..%2F" + outsideName + "/secret.png", false},
        {"img%2F..%2F..%2F" + outsideName + "%2Fsecret.png", false},
        {"img/link.png", false}, // a link inside that leads outside
        {QUrl::fromLocalFile(outside("secret.png")).toString(), false},
        {QUrl::fromLocalFile(program("img/link.png")).toString(), false},
    };
    QString html;
    for (const Case& c : pictures)
        html += QStringLiteral("<img src=\"%1\">").arg(c.address);
    // Each sheet colours a paragraph of its own class, so the two are judged apart.
    html += "<link rel=\"stylesheet\" href=\"img/in.css\"><link rel=\"stylesheet\" href=\"..%2F" +
            outsideName + "%2Fsecret.css\"><p class=\"inside\">in</p><p class=\"outside\">out</p>";

    WebEngineHtmlView real(&shell);
    QSignalSpy finished(real.widget(), SIGNAL(loadFinished(bool)));
    real.setPage(html, program());
    ASSERT_TRUE(finished.wait(60000));
    QWebEnginePage* page = real.webView()->page();
    // document.images follows the order of the page, which was built from this array, so picture i
    // belongs to address i.
    for (int i = 0; i < int(std::size(pictures)); ++i) {
        SCOPED_TRACE(pictures[i].address.toStdString());
        // 3 for a picture from the disk, 1 for the listener's, 0 for one that did not load.
        const int width = evaluate(page, QStringLiteral("document.images[%1].naturalWidth").arg(i)).toInt();
        EXPECT_EQ(width > 0, pictures[i].shows);
    }
    // Reads the colour in effect, which tells whether a sheet was applied without access to its
    // text.
    const auto colour = [&](const char* which) {
        return evaluate(page, QStringLiteral("getComputedStyle(document.querySelector('p.%1')).color")
                                  .arg(QLatin1String(which)))
            .toString();
    };
    EXPECT_EQ(colour("inside"), "rgb(1, 2, 3)");
    // Compared for inequality because the colour left without the sheet is the browser's own
    // choice.
    EXPECT_NE(colour("outside"), "rgb(4, 5, 6)");
}

// Asks isPageResource() directly, without a view, using decoded paths. Being inside the program
// folder is not enough: config.ini, the release and the tag table are refused, as are a folder, a
// missing file and the link. An absolute path is served when it leads to a picture inside.
TEST_F(InertViewTest, ThePageSchemeNeverServesSettingsReleasesOrAnythingOutside) {
    struct Case {
        QString path;
        bool served;
    };
    const Case cases[] = {
        {"img/in.png", true},
        {"img/in.css", true},
        {program("img/in.png"), true},
        {"config.ini", false},
        {"films/x.rql", false},
        {"preview/bbtags.tbl", false},
        {"img", false},
        {"img/none.png", false},
        {"img/link.png", false},
        {"../outside/secret.png", false},
        {"img/../../outside/secret.css", false},
        {outside("secret.png"), false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isPageResource(program(), c.path), c.served) << c.path.toStdString();
    // Without a program folder even a name that would otherwise be served is refused.
    EXPECT_FALSE(isPageResource(QString(), "img/in.png"));
}

TEST_F(InertViewTest, LinksOpenWebAddressesInTheBrowserAndNothingElse) {
    WebEngineHtmlView real(&shell);
    QSignalSpy finished(real.widget(), SIGNAL(loadFinished(bool)));
    const QStringList ignored{"file:///etc/passwd",      "config.ini",
                              "mailto:a@b.example",      "javascript:1",
                              pageAddress(1).toString(), "ftp://127.0.0.1/x"};
    QString html;
    for (int i = 0; i < ignored.size(); ++i)
        html += QStringLiteral("<a id=\"i%1\" href=\"%2\">x</a>").arg(i).arg(ignored[i]);
    html += QStringLiteral(
                "<a id=\"web\" href=\"%1\">web</a><a id=\"s\" href=\"https://127.0.0.1:1/s?a=b\">s</a>")
                .arg(listener.address("/linked"));
    real.setPage(html, program());
    ASSERT_TRUE(finished.wait(60000));
    QWebEnginePage* page = real.webView()->page();
    const QUrl shown = page->url();

    // Each ignored link, then a web link: once the browser is asked for the web link, every click
    // before it has been judged.
    for (int i = 0; i < ignored.size(); ++i) {
        SCOPED_TRACE(ignored[i].toStdString());
        evaluate(page, QStringLiteral("document.getElementById('i%1').click()").arg(i));
        evaluate(page, QStringLiteral("document.getElementById('web').click()"));
        // In round 0 one address is expected, in round 1 two. Had the ignored link been opened as
        // well, its address would be last when the count is reached or the count would run past i
        // + 1, and either way the round fails.
        ASSERT_TRUE(QTest::qWaitFor([&] { return shell.urls.size() == i + 1; }, 20000));
        EXPECT_EQ(shell.urls.last(), listener.address("/linked"));
    }
    // An https address is passed on as well, with its query intact.
    evaluate(page, QStringLiteral("document.getElementById('s').click()"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.urls.size() == ignored.size() + 1; }, 20000));
    EXPECT_EQ(shell.urls.last(), "https://127.0.0.1:1/s?a=b");
    // The web link was clicked in each round, yet the listener got no request, so the click went
    // to the shell instead of loading in the view.
    EXPECT_TRUE(listener.paths.isEmpty()) << "the view itself followed a link";
    EXPECT_EQ(page->url(), shown);
}

// Sets updatePage(), which keeps the scroll position, against setPage(), which starts at the top.
// The spy serves all the loads because wait() waits for the next signal after the call.
TEST_F(InertViewTest, UpdateKeepsTheReadersPlaceAndTheLogScrollsToItsEnd) {
    WebEngineHtmlView real(&shell);
    // A view 200 pixels high over 5000 pixels of content leaves room to scroll to 1234.
    real.widget()->resize(300, 200);
    real.widget()->show();
    QSignalSpy finished(real.widget(), SIGNAL(loadFinished(bool)));
    const QString tall = QStringLiteral("<body><div style=\"height: 5000px\">%1</div></body>");
    real.setPage(tall.arg("first"), program());
    ASSERT_TRUE(finished.wait(60000));
    QWebEnginePage* page = real.webView()->page();
    EXPECT_EQ(evaluate(page, "window.scrollY").toInt(), 0);
    evaluate(page, "window.scrollTo(0, 1234)");
    // The position reaches the Qt side some time after the script has set it, so the update waits
    // until the page object reports it too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->scrollPosition().y() == 1234; }, 20000));

    real.updatePage(tall.arg("second"), program());
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(evaluate(page, "document.body.innerText").toString(), "second");
    EXPECT_EQ(evaluate(page, "window.scrollY").toInt(), 1234);

    real.setPage(tall.arg("third"), program()); // a new page starts at its top
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(evaluate(page, "window.scrollY").toInt(), 0);

    real.setPage(tall.arg("log"), program());
    // Called before the page has loaded, so the wish has to be remembered until there is something
    // to scroll.
    real.scrollToEnd();
    ASSERT_TRUE(finished.wait(60000));
    // At the end of the page the scrolled distance plus the visible height reaches the full
    // height.
    EXPECT_EQ(evaluate(page, "window.scrollY + window.innerHeight >= document.documentElement.scrollHeight")
                  .toBool(),
              true);
}

} // namespace
} // namespace relquill
