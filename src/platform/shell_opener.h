#pragma once

#include <QString>

namespace relquill {

// The desktop shell: web addresses open in the default browser, documents with their program.
class ShellOpener {
public:
    virtual ~ShellOpener() = default;
    virtual void openUrl(const QString& address) = 0;
    // A file name, relative names resolved against the current folder.
    virtual void openDocument(const QString& path) = 0;
    // Whether the desktop has a program for documents of this kind (judged by the name).
    virtual bool canOpenDocument(const QString& path) {
        (void)path;
        return true;
    }
};

} // namespace relquill
