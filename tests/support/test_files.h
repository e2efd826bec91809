#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace relquill::test {

// Writes the bytes as the whole file (created or truncated); returns the path, or "" when the file
// could not be written.
inline QString writeTestFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// The whole file, or "<missing>" when it cannot be read.
inline QByteArray readTestFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace relquill::test
