/*
 * Stores a window's frame as four comma-separated numbers and reads it back. The reader returns a
 * rectangle when all four parse and both sides are positive, else an empty one.
 */
#include "shell/window_places.h"

#include "core/file_io.h"
#include "core/ini_file.h"

#include <QStringList>

namespace relquill {

namespace {
constexpr const char* kSection = "windows";
} // namespace

QRect readWindowPlace(const QString& configPath, const char* key) {
    const QStringList parts =
        QString::fromStdString(ini::readString(pathFromUtf8(configPath.toStdString()), kSection, key))
            .split(QLatin1Char(','));
    // An empty text splits into one empty part, not four, so it ends here too.
    if (parts.size() != 4)
        return {};
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return {};
    }
    const QRect frame(numbers[0], numbers[1], numbers[2], numbers[3]);
    return frame.width() > 0 && frame.height() > 0 ? frame : QRect();
}

void writeWindowPlace(const QString& configPath, const char* key, const QRect& frame) {
    // An invalid frame leaves the stored entry as it was, so the last good place survives.
    if (!frame.isValid())
        return;
    const QString text =
        QStringLiteral("%1,%2,%3,%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
    ini::writeString(pathFromUtf8(configPath.toStdString()), kSection, key, text.toStdString(),
                     NewFileAccess::OwnerOnly);
}

} // namespace relquill
