#pragma once

#include "platform/clipboard.h"
#include "platform/file_dialogs.h"
#include "platform/message_boxes.h"
#include "platform/shell_opener.h"

#include <QObject>

#include <memory>

class QUrl;

namespace relquill {

// The simple desktop services on Qt's own classes.

class QtMessageBoxes : public MessageBoxes {
public:
    void inform(const QString& text, const QString& caption, Icon icon) override;
    bool askYesNo(const QString& text, const QString& caption, Icon icon) override;
    SaveAnswer askToSave(const QString& text, const QString& caption) override;
    std::optional<QString> askText(const QString& text, const QString& caption,
                                   const QString& proposed) override;
};

// The message shown when the desktop cannot open `address`: it names the address as it is.
QString openFailureText(const QString& address);

// When the desktop cannot start a browser or a viewer, a message names the address, so the member
// can copy it (given `boxes`; without them a failure stays silent). On Linux the address goes to
// xdg-open, found on PATH, and its exit status says whether anything took it; the message comes from
// the event loop once it has ended, the window never waiting for it.
class QtShellOpener : public ShellOpener {
public:
    explicit QtShellOpener(MessageBoxes* boxes = nullptr);
    ~QtShellOpener() override;
    QtShellOpener(const QtShellOpener&) = delete;
    QtShellOpener& operator=(const QtShellOpener&) = delete;
    void openUrl(const QString& address) override;
    void openDocument(const QString& path) override;
    // Linux: asks xdg-mime for the default program of the file's type; elsewhere every document
    // kind this program opens has one.
    void askCanOpenDocument(const QString& path, QObject* context, std::function<void(bool)> answer) override;
    // How many openers have not ended yet.
    int runningOpeners() const;

private:
    void open(const QUrl& url, const QString& shown);
    void openWith(const QString& opener, const QString& argument, const QString& shown);
    void tellFailure(const QString& shown);
    MessageBoxes* m_boxes;
    std::unique_ptr<QObject> m_running; // parent of the openers still running
};

class QtClipboard : public Clipboard {
public:
    void setText(const QString& text) override;
    QString readText() const override;
};

class QtFileDialogs : public FileDialogs {
public:
    QString openFile(const QString& title, const QString& folder, const QString& filter) override;
    QString saveFile(const QString& title, const QString& folder, const QString& filter) override;
    QString openFolder(const QString& title, const QString& folder) override;
};

} // namespace relquill
