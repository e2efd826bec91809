// A bare Qt Widgets window of the main window's size, started the way relquill starts: what the
// start-up benchmark holds relquill against.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("relquill-bare-window"));
    QWidget window(nullptr,
                   Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window.setWindowTitle(QStringLiteral("bare window"));
    window.setFixedSize(271,
                        60 + 67); // the main window's width and its height before the account panel shows
    window.move(QGuiApplication::primaryScreen()->availableGeometry().center() - window.rect().center());
    window.show();
    return app.exec();
}
