#pragma once

#include "core/named_values.h"
#include "monitor/new_message_check.h"
#include "platform/platform.h"
#include "platform/tray_icon.h"
#include "shell/forum_address_opener.h"
#include "shell/settings_store.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace relquill {

class AccountPanel;
class AvailabilityMonitor;
class ChatWindow;
class ForumSession;
class HtmlView;
class LoginWindow;
class MainWindow;
class NewMessageNotice;
class NewMessagePopup;
class PostWindow;
class PreviewWindow;
class RecoveryFolder;
class RecoveryKeeper;
class ProgramShortcuts;
class ReleaseFileOpener;
class ReleaseForm;
class TopicPublisher;
class TopicPublishing;
class SectionChooser;
class SingleInstanceRelay;
class ModuleShotTaker;
class TorrentSupport;
struct RecoveryRecord;

// Builds every window and worker of the program in a fixed order, keeps them for the whole run and
// makes every connection between them. A window never calls another one directly: this is the one
// file that tells how the program hangs together.
class CompositionRoot {
public:
    // The whole start: "/ih" as the first argument shows the information box and builds nothing
    // (nullptr); otherwise everything is built. `arguments` excludes the program's own name.
    static std::unique_ptr<CompositionRoot> create(Platform& platform, const QString& programFolder,
                                                   const QStringList& arguments,
                                                   std::unique_ptr<TrayIcon> tray = {},
                                                   const QString& relayFolder = {});

    // `tray` defaults to the desktop's own tray icon, `relayFolder` (where the channel between two
    // starts lives) to the user's private runtime folder.
    CompositionRoot(Platform& platform, const QString& programFolder, std::unique_ptr<TrayIcon> tray = {},
                    const QString& relayFolder = {});
    ~CompositionRoot();
    CompositionRoot(const CompositionRoot&) = delete;
    CompositionRoot& operator=(const CompositionRoot&) = delete;

    // The start-up actions, then the main window shown centred, then `running`. A start with a file
    // while another program runs hands the file over from the event loop and then ends (the end
    // handler runs); only if nobody takes it does it go on, as a program of its own that opens the
    // file. False when this start has ended already.
    bool start(const QStringList& arguments, std::function<void()> running = {});

    // True once the program is to end: after the close sequence, or when a start handed its file over.
    bool hasEnded() const { return m_ended; }
    // Runs at that moment; the program's main ends its event loop here.
    void setEndHandler(std::function<void()> handler) { m_endHandler = std::move(handler); }

    MainWindow& mainWindow() { return *m_mainWindow; }
    NamedValues& values() { return m_values; }
    SettingsStore& settings() { return m_settings; }
    TrayIcon& tray() { return *m_tray; }
    ReleaseFileOpener& releaseFileOpener() { return *m_opener; }
    SingleInstanceRelay& relay() { return *m_relay; }
    LoginWindow& loginWindow() { return *m_login; }
    ForumSession& forumSession() { return *m_session; }
    NewMessagePopup& newMessagePopup() { return *m_popup; }
    SectionChooser& sectionChooser() { return *m_chooser; }
    AccountPanel& accountPanel() { return *m_account; }
    AvailabilityMonitor& availabilityMonitor() { return *m_availability; }
    ChatWindow& chatWindow(); // built on first use
    const std::vector<std::unique_ptr<ReleaseForm>>& releaseForms() const { return m_releaseForms; }
    PostWindow* postWindow() { return m_post.get(); } // null until the first generate
    RecoveryKeeper& recoveryKeeper() { return *m_recovery; }
    RecoveryFolder& recoveryFolder() { return *m_recoveryFolder; }
    PreviewWindow& previewWindow() { return *m_preview; }

    static void showInformation(MessageBoxes& boxes);

private:
    void build(const QString& relayFolder);
    void connectAll();
    void endAtOnce();
    ReleaseForm& newReleaseForm(const QString& section);
    void generate(ReleaseForm& form);
    PostWindow& ensurePostWindow();
    void postChanged();
    void showSavedPost(ReleaseForm& form);
    void unloadAllForms();
    bool askBeforeExit();
    void restore(const RecoveryRecord& record);
    void passwordArrived();
    void buildPublishing();
    void startProgram();

    Platform& m_platform;
    QString m_programFolder;
    NamedValues m_values;
    SettingsStore m_settings;
    ForumAddressOpener m_forumOpener;          // the shell opener of the windows that open forum addresses
    std::unique_ptr<TorrentSupport> m_torrent; // every form's torrents: goes after the forms
    std::unique_ptr<ModuleShotTaker> m_shotModule; // every form's screenshots: goes after the forms
    std::unique_ptr<TrayIcon> m_tray;
    std::unique_ptr<MainWindow> m_mainWindow;
    // The rest in build order.
    std::unique_ptr<LoginWindow> m_login;
    std::unique_ptr<ForumSession> m_session;
    // Publishing the post as a topic: a connection of its own, with the session's id.
    std::unique_ptr<TopicPublisher> m_publisher;
    std::unique_ptr<TopicPublishing> m_publishing;
    std::unique_ptr<NewMessagePopup> m_popup;
    std::unique_ptr<NewMessageNotice> m_notice;
    NewMessageCheck m_newMessageCheck;
    SectionChooser* m_chooser = nullptr; // a panel of the main window, owned by it
    AccountPanel* m_account = nullptr;   // likewise
    std::unique_ptr<AvailabilityMonitor> m_availability;
    std::unique_ptr<HtmlView> m_chatView;
    std::unique_ptr<ChatWindow> m_chat;
    std::vector<std::unique_ptr<ReleaseForm>> m_releaseForms; // in opening order
    ReleaseForm* m_currentForm = nullptr;
    std::unique_ptr<PostWindow> m_post;
    // The release the post was generated from (null for none): the member's edits of the post are
    // kept with it, in its file and its recovery record.
    QPointer<ReleaseForm> m_postForm;
    bool m_replacingPost = false; // the post is being generated or put back: no edit of the member
    ProgramShortcuts* m_programKeys = nullptr; // Ctrl+O, F1, Ctrl+Q in every working window
    std::unique_ptr<PreviewWindow> m_preview;
    std::unique_ptr<ReleaseFileOpener> m_opener;
    std::unique_ptr<SingleInstanceRelay> m_relay;
    // Last, so that it goes first: the forms and the post are still there for its final write.
    std::unique_ptr<RecoveryFolder> m_recoveryFolder;
    std::unique_ptr<RecoveryKeeper> m_recovery;
    std::function<void()> m_endHandler;
    bool m_ended = false;
    std::function<void()> m_running;
    bool m_logInWhenPasswordArrives = false;
};

} // namespace relquill
