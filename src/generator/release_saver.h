#pragma once

#include "core/release_extras.h"

#include <QString>

namespace relquill {

class FileDialogs;
class MessageBoxes;
class NamedValues;
class ReleaseValues;

// Saves what a Release form holds into a release file. One per Release form; the form remembers
// which file it belongs to and passes it in, the saver itself keeps no state between saves.
class ReleaseSaver {
public:
    ReleaseSaver(NamedValues& namedValues, FileDialogs& dialogs, MessageBoxes& boxes);

    // Writes the release (its values, then `extras`) into `knownFile` without a question when it is
    // given (the file it was opened from or last saved to); otherwise works as saveAs(). A text that
    // cannot be kept is said in a box, and nothing is written.
    QString save(const ReleaseValues& release, const QString& knownFile = {},
                 const ReleaseExtras& extras = {});

    // Asks for a path ("Сохранить как", starting at `knownFile` when given, else in startFolder()
    // with a name made from the release's title (the post title the member edited, else the section's
    // title mask filled with the fields' values); a typed name without an ending gets ".rql"; an existing
    // file only after "Переписать файл?" is answered Yes, No asks for another path), then writes the section
    // name and every field's value, reading field i after setting the named value `index` to i. Returns the
    // path written, or "" when the member cancelled or the file could not be written (then nothing on disk
    // has changed).
    QString saveAs(const ReleaseValues& release, const QString& knownFile = {},
                   const ReleaseExtras& extras = {});

    static QString fileTypes();
    // `path` with ".rql" added when its file name has no ending.
    static QString withReleaseEnding(const QString& path);
    // `title` as a file name without its ending: characters no file name may hold (and controls)
    // become "_", line breaks and runs of spaces one space, leading and trailing dots and spaces go,
    // and it is cut to 200 bytes of UTF-8 at a character's end. "" when nothing is left.
    static QString fileNameFromTitle(const QString& title);
    // Where the Save and Open dialogs start: the folder of the release file last saved or opened in
    // this run (kept in `named`), else the current folder.
    static QString startFolder(const NamedValues& named);
    static void rememberFolderOf(NamedValues& named, const QString& file);

private:
    QString askPath(const QString& knownFile, const QString& suggestedName);
    QString write(const ReleaseValues& release, const ReleaseExtras& extras, const QString& path);

    NamedValues& m_namedValues;
    FileDialogs& m_dialogs;
    MessageBoxes& m_boxes;
};

} // namespace relquill
