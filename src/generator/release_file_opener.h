#pragma once

#include <QObject>
#include <QString>

namespace relquill {

class FileDialogs;
class NamedValues;

// Opens release files: finds the section a file belongs to and tells whoever builds Release forms,
// first the section (for a new form), then the file (for that form to load its values from).
class ReleaseFileOpener : public QObject {
    Q_OBJECT
public:
    // With `remembered`, the Open dialog starts in the folder of the release last saved or opened
    // (ReleaseSaver::startFolder), and every file opened counts as such.
    explicit ReleaseFileOpener(FileDialogs& dialogs, NamedValues* remembered = nullptr,
                               QObject* parent = nullptr);

public slots:
    // Asks for a file ("Открыть файл") and opens whatever path the member chose; cancel does nothing.
    void open();
    // Opens the file when its name matches "*.rql" (letter case ignored); any other path is ignored.
    void openPath(const QString& path);

signals:
    // The file's section name ("" for a file that has none or cannot be read).
    void sectionFound(const QString& sectionName);
    // Raised right after sectionFound, with the same file as an absolute path.
    void fileFound(const QString& path);

private:
    void openFile(const QString& path);

    FileDialogs& m_dialogs;
    NamedValues* m_remembered;
};

} // namespace relquill
