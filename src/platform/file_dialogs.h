#pragma once

#include <QString>

namespace relquill {

// Open and save-as dialogs. `filter` uses Qt's form ("Name (*.ext);;All (*)"); an empty result means
// the member cancelled.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    virtual QString openFile(const QString& title, const QString& folder, const QString& filter) = 0;
    // Never adds an extension and never asks about overwriting: the caller does that.
    virtual QString saveFile(const QString& title, const QString& folder, const QString& filter) = 0;
    // An existing folder; "" when the member cancelled (or the desktop has no such dialog).
    virtual QString openFolder(const QString& title, const QString& folder) {
        (void)title;
        (void)folder;
        return {};
    }
};

} // namespace relquill
