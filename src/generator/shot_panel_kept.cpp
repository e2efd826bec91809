// The screenshot strip without an uploader: where it keeps the pictures, and telling the member.
#include "core/file_io.h"
#include "generator/shot_panel.h"
#include "platform/message_boxes.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QStringList>

#include <string>
#include <system_error>
#include <utility>

namespace relquill {

// Pictures kept without an uploader go beside the release file, or into the member's pictures folder
// while the release has no file.
std::filesystem::path ShotPanel::keptFolderParent() const {
    const QString release = m_releaseFile ? m_releaseFile() : QString();
    QString base = release.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
                                     : QFileInfo(release).absolutePath();
    if (base.isEmpty())
        base = QDir::homePath();
    return pathFromUtf8(base.toStdString());
}

// "<video> — скриншоты" in `parent`; " (2)", " (3)" … when that name is taken: a new folder each run,
// so no picture of an earlier run is replaced.
std::filesystem::path ShotPanel::makeKeptFolder(const std::filesystem::path& parent,
                                                const std::filesystem::path& video) {
    std::error_code error;
    std::filesystem::create_directories(parent, error);
    const std::string name = pathToUtf8(video.stem()) + " — скриншоты";
    for (int number = 1; number < 1000; ++number) {
        const std::filesystem::path folder =
            parent / pathFromUtf8(number == 1 ? name : name + " (" + std::to_string(number) + ")");
        if (std::filesystem::create_directory(folder, error))
            return folder;
        if (error)
            return {};
    }
    return {};
}

void ShotPanel::keep(const ShotsTaken& taken) {
    m_kept = QString::fromStdString(pathToUtf8(std::exchange(m_folder, {})));
    m_openFolder->setToolTip(QStringLiteral("Открыть папку %1").arg(QDir::toNativeSeparators(m_kept)));
    m_openFolder->setVisible(true);
    const QString where = QDir::toNativeSeparators(m_kept);
    finish(QStringLiteral("Скриншоты: %1 сохранено в %2").arg(taken.files.size()).arg(where));
    QStringList names;
    for (const std::filesystem::path& file : taken.files)
        names << QDir::toNativeSeparators(QString::fromStdString(pathToUtf8(file)));
    if (m_boxes.askYesNo(QStringLiteral("Загрузчика картинок нет, поэтому скриншоты (%1) не загружены, а "
                                        "сохранены в папке\n%2\n(кнопка «папка» откроет её).\n\n"
                                        "Вписать имена их файлов в поле «%3»?")
                             .arg(taken.files.size())
                             .arg(where, QString::fromStdString(m_field.name)),
                         QStringLiteral("Скриншоты"), MessageBoxes::Icon::Question))
        emit shotsReady(
            names.join(m_field.kind == FieldKind::Text ? QStringLiteral("\r\n") : QStringLiteral(" ")));
}

} // namespace relquill
