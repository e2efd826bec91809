#include "generator/release_saver.h"

#include "core/file_io.h"
#include "core/named_values.h"
#include "core/release_title.h"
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

// The named value that holds the folder of the release file last saved or opened in this run.
constexpr const char* kLastFolder = "releasefolder";
// Bytes of a suggested name before its ending: file systems take 255.
constexpr qsizetype kNameBytes = 200;

} // namespace

QString ReleaseSaver::fileNameFromTitle(const QString& title) {
    QString name;
    name.reserve(title.size());
    for (const QChar c : title) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            name += QLatin1Char(' ');
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("/\\:*?\"<>|").contains(c))
            name += QLatin1Char('_');
        else
            name += c;
    }
    name = name.simplified();
    qsizetype bytes = 0;
    qsizetype kept = 0;
    while (kept < name.size()) {
        const qsizetype step = name[kept].isHighSurrogate() && kept + 1 < name.size() ? 2 : 1;
        const qsizetype size = name.mid(kept, step).toUtf8().size();
        if (bytes + size > kNameBytes)
            break;
        bytes += size;
        kept += step;
    }
    name.truncate(kept);
    // Names starting or ending with a dot or a space are hidden or trimmed by some desktops.
    while (!name.isEmpty() && (name.front() == QLatin1Char('.') || name.front() == QLatin1Char(' ')))
        name.remove(0, 1);
    while (!name.isEmpty() && (name.back() == QLatin1Char('.') || name.back() == QLatin1Char(' ')))
        name.chop(1);
    return name;
}

QString ReleaseSaver::startFolder(const NamedValues& named) {
    const QString last = QString::fromStdString(named.text(kLastFolder));
    return !last.isEmpty() && QFileInfo(last).isDir() ? last : QDir::currentPath();
}

void ReleaseSaver::rememberFolderOf(NamedValues& named, const QString& file) {
    named.set(kLastFolder, QFileInfo(file).absolutePath().toStdString());
}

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

QString ReleaseSaver::askPath(const QString& knownFile, const QString& suggestedName) {
    QString start = knownFile;
    if (start.isEmpty()) {
        start = startFolder(m_namedValues);
        if (!suggestedName.isEmpty())
            start = QDir(start).filePath(suggestedName + QStringLiteral(".rql"));
    }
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
    QString suggested;
    if (knownFile.isEmpty()) // a new release is named after its title
        suggested = fileNameFromTitle(extras.postEdited && !extras.postTitle.empty()
                                          ? QString::fromStdString(extras.postTitle)
                                          : QString::fromStdString(releaseTitle(release, m_namedValues)));
    const QString path = askPath(knownFile, suggested);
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
    rememberFolderOf(m_namedValues, path);
    return path;
}

} // namespace relquill
