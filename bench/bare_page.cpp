// The bare page load that bench/first_preview.py holds the program's first preview against: a plain
// Qt WebEngine program (the engine linked in and initialised with the application object, as Qt asks)
// that, a while after start, makes a QWebEngineView and loads the same page into it.
//
//     bench_bare_page DATA-FOLDER [--click-after MS]
//
// Prints, in milliseconds from the "click": "page" (the first page has loaded, the engine started for
// it) and "again" (the view closed, shown again with another post).
#include "bench/first_preview_post.h"
#include "post/bbcode_converter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <QTimer>
#include <QWebEngineView>

#include <cstdio>
#include <memory>

namespace {

QString page(relquill::BbcodeConverter& converter, int number) {
    const QByteArray utf8 = relquill::bench::typicalPost(number).toUtf8();
    const std::string html = converter.convert(std::string_view(utf8.constData(), utf8.size()));
    return QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size()));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: bench_bare_page DATA-FOLDER [--click-after MS]\n");
        return 2;
    }
    const qsizetype at = arguments.indexOf(QStringLiteral("--click-after"));
    const int clickAfter = at > 0 && at + 1 < arguments.size() ? arguments.at(at + 1).toInt() : 2000;
    relquill::BbcodeConverter converter(arguments.at(1).toStdString());
    QWidget form; // as in bench_first_preview
    form.resize(600, 500);
    form.show();

    QElapsedTimer clock;
    QTextStream out(stdout);
    std::unique_ptr<QWebEngineView> view;
    int pages = 0;
    QTimer::singleShot(clickAfter, &app, [&] {
        clock.start();
        view = std::make_unique<QWebEngineView>();
        view->resize(400, 300);
        view->show();
        QObject::connect(view.get(), &QWebEngineView::loadFinished, &app, [&] {
            out << (pages++ == 0 ? "page " : "again ") << clock.elapsed() << Qt::endl;
            if (pages == 2) {
                QTimer::singleShot(0, &app, &QCoreApplication::quit);
                return;
            }
            // Closed and opened again with another post, as the preview is.
            QTimer::singleShot(500, &app, [&] {
                view->hide();
                clock.start();
                view->show();
                view->setHtml(page(converter, 2));
            });
        });
        view->setHtml(page(converter, 1));
    });
    QTimer::singleShot(60000, [] { QCoreApplication::exit(3); });
    return app.exec();
}
