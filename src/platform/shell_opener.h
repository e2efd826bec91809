#pragma once

#include <QString>

#include <functional>

class QObject;

namespace relquill {

// The desktop shell: web addresses open in the default browser, documents with their program.
class ShellOpener {
public:
    virtual ~ShellOpener() = default;
    virtual void openUrl(const QString& address) = 0;
    // A file name, relative names resolved against the current folder.
    virtual void openDocument(const QString& path) = 0;
    // Answers whether the desktop has a program for documents of this kind (judged by the name), at
    // once or later from the event loop; no answer comes once `context` is gone.
    virtual void askCanOpenDocument(const QString& path, QObject* context, std::function<void(bool)> answer) {
        (void)path;
        (void)context;
        answer(true);
    }
};

} // namespace relquill
