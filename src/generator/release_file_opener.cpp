#include "generator/release_file_opener.h"

#include "core/file_io.h"
#include "generator/release_file.h"
#include "generator/release_saver.h"
#include "platform/file_dialogs.h"

#include <QDir>

namespace relquill {

ReleaseFileOpener::ReleaseFileOpener(FileDialogs& dialogs, QObject* parent)
    : QObject(parent)
    , m_dialogs(dialogs) {}

void ReleaseFileOpener::open() {
    const QString path =
        m_dialogs.openFile(QStringLiteral("Открыть файл"), QDir::currentPath(), ReleaseSaver::fileTypes());
    if (!path.isEmpty())
        openFile(path);
}

void ReleaseFileOpener::openPath(const QString& path) {
    if (isReleaseFileName(path.toStdString()))
        openFile(path);
}

void ReleaseFileOpener::openFile(const QString& path) {
    const std::string section = readReleaseSection(pathFromUtf8(path.toStdString()));
    emit sectionFound(QString::fromStdString(section));
    emit fileFound(path);
}

} // namespace relquill
