#include "generator/release_saver.h"

#include "core/file_io.h"
#include "core/named_values.h"
#include "core/release_values.h"
#include "generator/release_file.h"
#include "platform/file_dialogs.h"
#include "platform/message_boxes.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace relquill {

namespace {
std::filesystem::path toPath(const QString& path) {
    return pathFromUtf8(path.toStdString());
}
} // namespace

ReleaseSaver::ReleaseSaver(NamedValues& namedValues, FileDialogs& dialogs, MessageBoxes& boxes)
    : m_namedValues(namedValues)
    , m_dialogs(dialogs)
    , m_boxes(boxes) {}

QString ReleaseSaver::fileTypes() {
    // "All files" is "*" rather than "*.*", which on most desktops would hide names without a dot.
    return QStringLiteral("Файл релиза relquill (*.rql);;Все файлы (*)");
}

QString ReleaseSaver::withReleaseEnding(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QStringLiteral(".rql");
}

QString ReleaseSaver::askPath(const QString& knownFile) {
    const QString start = knownFile.isEmpty() ? QDir::currentPath() : knownFile;
    for (;;) {
        const QString path =
            withReleaseEnding(m_dialogs.saveFile(QStringLiteral("Сохранить как"), start, fileTypes()));
        if (path.isEmpty())
            return {};
        std::error_code error;
        if (!std::filesystem::exists(toPath(path), error))
            return path;
        if (m_boxes.askYesNo(QStringLiteral("Переписать файл?"), QStringLiteral("Ooops!"),
                             MessageBoxes::Icon::Question))
            return path;
    }
}

QString ReleaseSaver::save(const ReleaseValues& release, const QString& knownFile,
                           const ReleaseExtras& extras) {
    if (knownFile.isEmpty())
        return saveAs(release, {}, extras);
    return write(release, extras, knownFile);
}

QString ReleaseSaver::saveAs(const ReleaseValues& release, const QString& knownFile,
                             const ReleaseExtras& extras) {
    const QString path = askPath(knownFile);
    if (path.isEmpty())
        return {};
    return write(release, extras, path);
}

QString ReleaseSaver::write(const ReleaseValues& release, const ReleaseExtras& extras, const QString& path) {
    const std::vector<std::string> identifiers = release.fieldIdentifiers();
    std::vector<std::pair<std::string, std::string>> values;
    values.reserve(identifiers.size());
    for (std::size_t i = 0; i < identifiers.size(); ++i) {
        m_namedValues.set("index", static_cast<long long>(i));
        values.emplace_back(identifiers[i], release.fieldValue());
    }
    // The old file is replaced only by a complete new one; a failed write leaves it as it was. Nothing
    // is ever saved with a character replaced: the member hears which text cannot be kept.
    const ReleaseWrite written = writeRelease(toPath(path), release.sectionName(), values, extras);
    if (!written.problem.empty())
        m_boxes.inform(QStringLiteral("Релиз не сохранён.\n") + QString::fromStdString(written.problem),
                       QStringLiteral("relquill"), MessageBoxes::Icon::Error);
    if (!written)
        return {};
    return path;
}

} // namespace relquill
