// A stand-in program for the web engine's start: shows one page through the program's HTML view module,
// as the program does, and reports on stdout, one line per event: "message:<text>" for a message box,
// "loaded" or "not loaded" when the page is done, "render process ended" when the engine's page process
// dies. With "--kill-renderer" the page process is killed once the page has loaded, and the probe lives
// on to show a second page. Exits 0 after the last page.
#include "platform/message_boxes.h"
#include "platform/module_html_view.h"
#include "platform/shell_opener.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <csignal>

namespace {

QTextStream out(stdout);

class PrintedMessageBoxes : public relquill::MessageBoxes {
public:
    void inform(const QString& text, const QString&, Icon) override { out << "message:" << text << Qt::endl; }
    bool askYesNo(const QString& text, const QString&, Icon) override {
        out << "question:" << text << Qt::endl;
        return false;
    }
};

class NoShell : public relquill::ShellOpener {
public:
    void openUrl(const QString&) override {}
    void openDocument(const QString&) override {}
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const bool killRenderer = arguments.contains(QStringLiteral("--kill-renderer"));
    PrintedMessageBoxes boxes;
    NoShell shell;
    relquill::ModuleHtmlViewFactory views(boxes, shell, {arguments.first()});
    const std::unique_ptr<relquill::HtmlView> view = views.create();
    auto* web = qobject_cast<QWebEngineView*>(view->widget());
    if (!web)
        return 2;
    web->resize(300, 200);
    web->show();
    QTemporaryDir folder;
    int pages = 0;
    QObject::connect(web->page(), &QWebEnginePage::renderProcessTerminated, [&] {
        out << "render process ended" << Qt::endl;
        // The program's answer comes from the event loop; then the next page.
        QTimer::singleShot(500, [&] { view->setPage(QStringLiteral("<p>again</p>"), folder.path()); });
    });
    QObject::connect(web->page(), &QWebEnginePage::loadFinished, [&](bool ok) {
        out << (ok ? "loaded" : "not loaded") << Qt::endl;
        ++pages;
        if (killRenderer && pages == 1)
            ::kill(static_cast<pid_t>(web->page()->renderProcessPid()), SIGKILL);
        else
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
    view->setPage(QStringLiteral("<p>page</p>"), folder.path());
    QTimer::singleShot(60000, [] { QCoreApplication::exit(3); });
    return app.exec();
}
