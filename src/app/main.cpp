#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tarnhall - Генератор релизов"));
    window.resize(271, 127);
    window.show();
    return app.exec();
}
