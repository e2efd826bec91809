// The first "просмотр" after a Release form opens, in a process of its own, as the program does it: the
// HTML view through the web engine module (nothing of the engine is loaded before), a Preview window
// whose view is prepared when the form shows, and the click a while later.
//
//     bench_first_preview MODULE DATA-FOLDER [--cold] [--click-after MS]
//
// MODULE is relquill-webengine.so, DATA-FOLDER the program's data (its preview folder is read). With
// --cold nothing is prepared: everything happens after the click. Prints, in milliseconds from the
// click: "loading" (the window first paints "загрузка…"), "page" (the page has loaded and replaces
// "загрузка…"); then "again", a second preview of another post in the same window after it was closed.
// bench/first_preview.py runs it against bench_bare_page.
#include "bench/first_preview_post.h"
#include "platform/message_boxes.h"
#include "platform/module_html_view.h"
#include "platform/shell_opener.h"
#include "post/preview_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <utility>

namespace {

class PrintedMessageBoxes : public relquill::MessageBoxes {
public:
    void inform(const QString& text, const QString&, Icon) override {
        std::fprintf(stderr, "message: %s\n", qUtf8Printable(text));
    }
    bool askYesNo(const QString&, const QString&, Icon) override { return false; }
};

class NoShell : public relquill::ShellOpener {
public:
    void openUrl(const QString&) override {}
    void openDocument(const QString&) override {}
};

// Calls `seen` at each event of a type that a widget gets.
class EventWatch : public QObject {
public:
    EventWatch(QEvent::Type type, std::function<void()> seen)
        : m_type(type)
        , m_seen(std::move(seen)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == m_type)
            m_seen();
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_seen;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv); // as the program: no shared OpenGL context asked for
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: bench_first_preview MODULE DATA-FOLDER [--cold] [--click-after MS]\n");
        return 2;
    }
    const bool cold = arguments.contains(QStringLiteral("--cold"));
    const qsizetype at = arguments.indexOf(QStringLiteral("--click-after"));
    const int clickAfter = at > 0 && at + 1 < arguments.size() ? arguments.at(at + 1).toInt() : 2000;

    PrintedMessageBoxes boxes;
    NoShell shell;
    relquill::ModuleHtmlViewFactory views(boxes, shell, {arguments.at(1)});
    relquill::PreviewWindow preview(views.create(), arguments.at(2).toStdString());
    QWidget form; // stands for the Release form
    form.resize(600, 500);
    form.show();
    if (!cold)
        preview.prepare(); // as the program does when a form opens

    QElapsedTimer clock;
    QTextStream out(stdout);
    // "загрузка…" is painted; the page is there when the window takes "загрузка…" away.
    bool loadingPainted = false;
    EventWatch loadingPaint(QEvent::Paint, [&] {
        if (!std::exchange(loadingPainted, true))
            out << "loading " << clock.elapsed() << Qt::endl;
    });
    auto* loading = preview.findChild<QLabel*>();
    loading->installEventFilter(&loadingPaint);
    int pages = 0;
    EventWatch pageShown(QEvent::Hide, [&] {
        out << (pages++ == 0 ? "page " : "again ") << clock.elapsed() << Qt::endl;
        if (pages == 2) {
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
            return;
        }
        // The member closes the preview and asks for it again, for another post.
        QTimer::singleShot(500, &app, [&] {
            loading->removeEventFilter(&pageShown);
            preview.close(); // hides "загрузка…" too, unseen
            loading->installEventFilter(&pageShown);
            clock.start();
            preview.show(relquill::bench::typicalPost(2));
        });
    });
    QTimer::singleShot(clickAfter, &app, [&] {
        clock.start();
        preview.show(relquill::bench::typicalPost(1));
        loading->installEventFilter(&pageShown);
    });
    QTimer::singleShot(60000, [] { QCoreApplication::exit(3); });
    return app.exec();
}
