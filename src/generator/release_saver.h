#pragma once

#include <QString>

namespace relquill {

class FileDialogs;
class MessageBoxes;
class NamedValues;
class ReleaseValues;

// Saves what a Release form holds into a release file the member picks. One per Release form; it
// keeps no state between saves, so every save asks for a path afresh.
class ReleaseSaver {
public:
    ReleaseSaver(NamedValues& namedValues, FileDialogs& dialogs, MessageBoxes& boxes);

    // Asks for a path ("Сохранить как"; an existing file only after "Переписать файл?" is answered
    // Yes, No asks for another path), then writes the section name and every field's value, reading
    // field i after setting the named value `index` to i. Returns the path written, or "" when the
    // member cancelled or the file could not be written (then nothing on disk has changed).
    QString save(const ReleaseValues& release);

    static QString fileTypes();

private:
    QString askPath();

    NamedValues& m_namedValues;
    FileDialogs& m_dialogs;
    MessageBoxes& m_boxes;
};

} // namespace relquill
