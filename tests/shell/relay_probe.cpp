// A stand-in program for the relay tests: runs the relay in the folder given first and reports on
// stdout what happened, one line per event.
#include "shell/single_instance_relay.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const QString folder = arguments.takeFirst();
    QTextStream out(stdout);
    relquill::SingleInstanceRelay relay(folder);
    QObject::connect(&relay, &relquill::SingleInstanceRelay::file,
                     [&out](const QString& path) { out << "file:" << path << Qt::endl; });
    QObject::connect(&relay, &relquill::SingleInstanceRelay::handedOver, [&] {
        out << "handed-over" << Qt::endl;
        QCoreApplication::exit(0);
    });
    QObject::connect(&relay, &relquill::SingleInstanceRelay::handOverFailed,
                     [&] { out << "independent" << Qt::endl; });
    relay.start(arguments);
    if (!relay.isHandingOver())
        out << (relay.isOwner() ? "owner" : "independent") << Qt::endl;
    return app.exec();
}
