#include "generator/release_file_opener.h"

#include "core/file_io.h"
#include "generator/release_file.h"
#include "generator/release_saver.h"
#include "platform/file_dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace relquill {

ReleaseFileOpener::ReleaseFileOpener(FileDialogs& dialogs, NamedValues* remembered, QObject* parent)
    : QObject(parent)
    , m_dialogs(dialogs)
    , m_remembered(remembered) {}

void ReleaseFileOpener::open() {
    const QString start = m_remembered ? ReleaseSaver::startFolder(*m_remembered) : QDir::currentPath();
    const QString path = m_dialogs.openFile(QStringLiteral("Открыть файл"), start, ReleaseSaver::fileTypes());
    if (!path.isEmpty())
        openFile(path);
}

void ReleaseFileOpener::openPath(const QString& path) {
    if (isReleaseFileName(path.toStdString()))
        openFile(path);
}

void ReleaseFileOpener::openFile(const QString& path) {
    // Opening a Release form changes the current folder, so a relative path would name another file
    // by the time the form loads its values.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (m_remembered)
        ReleaseSaver::rememberFolderOf(*m_remembered, absolute);
    const std::string section = readReleaseSection(pathFromUtf8(absolute.toStdString()));
    emit sectionFound(QString::fromStdString(section));
    emit fileFound(absolute);
}

} // namespace relquill
