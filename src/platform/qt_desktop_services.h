#pragma once

#include "platform/clipboard.h"
#include "platform/file_dialogs.h"
#include "platform/message_boxes.h"
#include "platform/shell_opener.h"

namespace relquill {

// The simple desktop services on Qt's own classes.

class QtMessageBoxes : public MessageBoxes {
public:
    void inform(const QString& text, const QString& caption, Icon icon) override;
    bool askYesNo(const QString& text, const QString& caption, Icon icon) override;
    SaveAnswer askToSave(const QString& text, const QString& caption) override;
};

class QtShellOpener : public ShellOpener {
public:
    void openUrl(const QString& address) override;
    void openDocument(const QString& path) override;
    // Linux: asks xdg-mime for the default program of the file's type; elsewhere every document
    // kind this program opens has one.
    bool canOpenDocument(const QString& path) override;
};

class QtClipboard : public Clipboard {
public:
    void setText(const QString& text) override;
};

class QtFileDialogs : public FileDialogs {
public:
    QString openFile(const QString& title, const QString& folder, const QString& filter) override;
    QString saveFile(const QString& title, const QString& folder, const QString& filter) override;
};

} // namespace relquill
