#pragma once

#include "support/typing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace relquill::test {

// A program folder with one section (a line, a list and a text field) and two templates; plain ASCII,
// so that no file needs the members' code page.
inline void writeFilmsSection(const QString& programFolder) {
    const QDir folder(programFolder);
    const auto write = [&folder](const QString& name, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(folder.filePath(name)).path());
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    };
    write(QStringLiteral("release/conf.ini"),
          "[Films]\r\nDir=films\r\nCaption=Films\r\nURL=http://127.0.0.1/new\r\n");
    write(QStringLiteral("release/films/null.ini"), "[title]\r\nName=Title\r\nType=word\r\n"
                                                    "[genre]\r\nName=Genre\r\nType=combobox\r\n"
                                                    "[descr]\r\nName=About\r\nType=text\r\n");
    write(QStringLiteral("release/films/tpl/long.tpl"), "{title}\r\n{descr}");
    write(QStringLiteral("release/films/tpl/short.tpl"), "{title}");
}

} // namespace relquill::test
