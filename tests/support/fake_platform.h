#pragma once

#include "support/fake_html_view.h"
#include "support/fake_pinger.h"

#include "platform/clipboard.h"
#include "platform/desktop_notifier.h"
#include "platform/file_dialogs.h"
#include "platform/message_boxes.h"
#include "platform/platform.h"
#include "platform/secret_store.h"
#include "platform/shell_opener.h"
#include "platform/sound_player.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace relquill::test {

// Records every box and answers from a script (No and Cancel when the script is empty).
class FakeMessageBoxes : public MessageBoxes {
public:
    struct Shown {
        QString text;
        QString caption;
        Icon icon;
        bool question;
    };
    void setNextAnswer(bool yes) { m_answers.push_back(yes); }
    // For askToSave; the default answer (Cancel unless set) when the script is empty.
    void setNextSaveAnswer(SaveAnswer answer) { m_saveAnswers.push_back(answer); }
    void setDefaultSaveAnswer(SaveAnswer answer) { m_defaultSaveAnswer = answer; }
    // For askText; an empty script answers Cancel. `proposed` keeps what the last question offered.
    void setNextTextAnswer(std::optional<QString> answer) { m_textAnswers.push_back(std::move(answer)); }
    void inform(const QString& text, const QString& caption, Icon icon) override;
    bool askYesNo(const QString& text, const QString& caption, Icon icon) override;
    SaveAnswer askToSave(const QString& text, const QString& caption) override;
    std::optional<QString> askText(const QString& text, const QString& caption,
                                   const QString& proposed) override;
    std::vector<Shown> shown;
    QString proposed;
    std::function<void()> onShow; // runs while a box "waits", as the real one runs the event loop

private:
    std::deque<bool> m_answers;
    std::deque<SaveAnswer> m_saveAnswers;
    std::deque<std::optional<QString>> m_textAnswers;
    SaveAnswer m_defaultSaveAnswer = SaveAnswer::Cancel;
};

class FakeShellOpener : public ShellOpener {
public:
    void openUrl(const QString& address) override { urls << address; }
    void openDocument(const QString& path) override { documents << path; }
    void askCanOpenDocument(const QString& path, QObject*, std::function<void(bool)> answer) override {
        asked << path;
        answer(documentsOpen);
    }
    QStringList urls;
    QStringList documents;
    QStringList asked;         // askCanOpenDocument's questions
    bool documentsOpen = true; // its answer
};

class FakeClipboard : public Clipboard {
public:
    void setText(const QString& text) override { this->text = text; }
    QString readText() const override { return text; }
    QString text; // what was copied last, and what a paste reads
};

// Returns scripted paths in order; an empty script (or an empty entry) means cancel.
class FakeFileDialogs : public FileDialogs {
public:
    struct Call {
        QString title;
        QString folder;
        QString filter;
        bool save;
    };
    void setNextPath(const QString& path) { m_paths.push_back(path); }
    QString openFile(const QString& title, const QString& folder, const QString& filter) override;
    QString saveFile(const QString& title, const QString& folder, const QString& filter) override;
    // Recorded as an open with no filter.
    QString openFolder(const QString& title, const QString& folder) override;
    std::vector<Call> calls;

private:
    QString next();
    std::deque<QString> m_paths;
};

class FakeSecretStore : public SecretStore {
public:
    // Answers at once, as a store that knows; with `holdAnswers` set, only when answerHeld() says so,
    // as a store behind a slow unlock prompt.
    void readPassword(const QString& user, ReadDone done) override;
    void writePassword(const QString& user, const QString& password, Done done) override;
    void removePassword(const QString& user, Done done) override;
    void answerHeld();
    bool holding() const { return !m_held.empty(); }

    QMap<QString, QString> passwords;
    bool available = true;
    bool holdAnswers = false;
    int calls = 0; // of every kind

private:
    void answer(std::function<void()> call);
    std::vector<std::function<void()>> m_held;
};

class FakeSoundPlayer : public SoundPlayer {
public:
    void play(const QString& wavPath) override { played << wavPath; }
    QStringList played;
};

// Hands out fake views and keeps a pointer to each for the test to look at.
class FakeHtmlViewFactory : public HtmlViewFactory {
public:
    std::unique_ptr<HtmlView> create() override {
        auto view = std::make_unique<FakeHtmlView>();
        made.push_back(view.get());
        return view;
    }
    std::vector<FakeHtmlView*> made;
};

// A notification service that is there (or not) as a test says; it records every notice and answers
// only when a test tells it to.
class FakeDesktopNotifier : public DesktopNotifier {
public:
    struct Notice {
        QString summary;
        QString body;
    };
    bool isAvailable() const override { return available; }
    void notify(const QString& summary, const QString& body) override { notices.push_back({summary, body}); }
    void answerShown() { emit shown(); }
    void answerFailed() { emit failed(); }
    void invokeOpen() { emit openRequested(); }

    bool available = false;
    std::vector<Notice> notices;
};

// All fakes together, and the Platform that refers to them.
struct FakePlatform {
    FakeMessageBoxes messageBoxes;
    FakeShellOpener shell;
    FakeClipboard clipboard;
    FakeFileDialogs fileDialogs;
    FakeSecretStore secretStore;
    FakeSoundPlayer sound;
    FakePinger pinger;
    FakeHtmlViewFactory htmlViews;
    FakeDesktopNotifier notifier;
    Platform platform{messageBoxes, shell,  clipboard, fileDialogs, secretStore,
                      sound,        pinger, htmlViews, notifier};
};

} // namespace relquill::test
