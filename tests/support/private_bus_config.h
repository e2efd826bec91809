#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace relquill::test {

// Writes into `folder` the configuration of a test's own session bus: it listens in `folder`, and the
// only services it can start are those of the service files in `folder` — one for each name in
// `activatable`, starting nothing that works. The desktop's service folders and its session rules are
// never read, so what the machine has installed (a notification daemon, a keyring) changes nothing.
// Returns the path of the configuration, or an empty string when it could not be written.
inline QString writePrivateBusConfig(const QString& folder, const QStringList& activatable = {}) {
    const QByteArray where = QDir(folder).absolutePath().toHtmlEscaped().toUtf8();
    QFile config(QDir(folder).filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly))
        return {};
    config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                 "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                 "<busconfig>\n"
                 "  <type>session</type>\n"
                 "  <listen>unix:dir=" +
                 where +
                 "</listen>\n"
                 "  <auth>EXTERNAL</auth>\n"
                 "  <servicedir>" +
                 where +
                 "</servicedir>\n"
                 "  <policy context=\"default\">\n"
                 "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                 "    <allow eavesdrop=\"true\"/>\n"
                 "    <allow own=\"*\"/>\n"
                 "  </policy>\n"
                 "</busconfig>\n");
    if (!config.flush())
        return {};
    for (const QString& name : activatable) {
        QFile service(QDir(folder).filePath(name + QStringLiteral(".service")));
        if (!service.open(QIODevice::WriteOnly) ||
            service.write("[D-BUS Service]\nName=" + name.toUtf8() + "\nExec=/bin/false\n") < 0)
            return {};
    }
    return config.fileName();
}

} // namespace relquill::test
