#include "shell/composition_root.h"

#include "chat/chat_window.h"
#include "core/file_io.h"
#include "core/ini_file.h"
#include "core/recovery_record.h"
#include "forum/forum_session.h"
#include "forum/login_window.h"
#include "forum/topic_publisher.h"
#include "generator/release_file_opener.h"
#include "generator/release_form.h"
#include "generator/section_chooser.h"
#include "monitor/account_panel.h"
#include "monitor/availability_monitor.h"
#include "monitor/new_message_notice.h"
#include "monitor/new_message_popup.h"
#include "monitor/popup_layout.h"
#include "platform/html_view.h"
#include "platform/message_boxes.h"
#include "platform/qt_tray_icon.h"
#include "platform/shell_opener.h"
#include "post/post_window.h"
#include "post/preview_window.h"
#include "post/publish_bar.h"
#include "relquill/build_config.h"
#include "shell/exit_question.h"
#include "shell/main_window.h"
#include "shell/program_shortcuts.h"
#include "shell/recovery_folder.h"
#include "shell/recovery_keeper.h"
#include "shell/shell_resources.h"
#include "shell/single_instance_relay.h"
#include "shell/topic_publishing.h"
#include "shell/window_places.h"
#include "shots/module_shot_taker.h"
#include "torrent/torrent_support.h"
#include "widgets/desktop_look.h"
#include "widgets/keyboard_access.h"
#include "widgets/window_placement.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>

#include <algorithm>
#include <utility>

namespace relquill {

namespace {
QString withTrailingSeparator(const QString& folder) {
    QString native = QDir::toNativeSeparators(QDir(folder).absolutePath());
    if (!native.endsWith(QDir::separator()))
        native += QDir::separator();
    return native;
}
} // namespace

std::unique_ptr<CompositionRoot> CompositionRoot::create(Platform& platform, const QString& programFolder,
                                                         const QStringList& arguments,
                                                         std::unique_ptr<TrayIcon> tray,
                                                         const QString& relayFolder) {
    if (!arguments.isEmpty() && arguments.first() == QStringLiteral("/ih")) {
        showInformation(platform.messageBoxes);
        return nullptr;
    }
    return std::make_unique<CompositionRoot>(platform, programFolder, std::move(tray), relayFolder);
}

void CompositionRoot::showInformation(MessageBoxes& boxes) {
    boxes.inform(QStringLiteral("relquill v%1\r\nГенератор релизов и монитор учётной записи форума Tarnhall.")
                     .arg(QString::fromUtf8(build::kVersion)),
                 QStringLiteral("relquill"), MessageBoxes::Icon::Information);
}

CompositionRoot::CompositionRoot(Platform& platform, const QString& programFolder,
                                 std::unique_ptr<TrayIcon> tray, const QString& relayFolder)
    : m_platform(platform)
    , m_programFolder(QDir(programFolder).absolutePath())
    , m_settings(m_values, platform.secretStore, QDir(m_programFolder).filePath(QStringLiteral("config.ini")))
    , m_forumOpener(platform.shell, m_values, build::kForumHost)
    , m_tray(tray ? std::move(tray) : std::make_unique<QtTrayIcon>()) {
    build(relayFolder);
    connectAll();
}

CompositionRoot::~CompositionRoot() = default;

// Builds in the order of the program's window table. Nothing is shown and no action runs here.
void CompositionRoot::build(const QString& relayFolder) {
    installHintLook();
    QApplication::setWindowIcon(shellIcon(ShellPicture::Icon0));

    m_values.set("version", std::string(build::kVersion));
    m_values.set("chat_host_name", std::string(build::kChatHost));
    // Known from the start, so that a release named on the command line (which the relay opens before
    // the rest of start-up) already finds the program's data.
    m_values.set("curdir", withTrailingSeparator(m_programFolder).toStdString());

    const QString forumHost = QString::fromUtf8(build::kForumHost);
    m_mainWindow =
        std::make_unique<MainWindow>(m_values, m_platform.messageBoxes, m_forumOpener, *m_tray, forumHost);
    m_login = std::make_unique<LoginWindow>(m_values); // 1
    // 2. the exit question is a message box of the main window's (MainWindow::askToExit)
    m_session = std::make_unique<ForumSession>(m_values, m_platform.messageBoxes, *m_login); // 3
    buildPublishing();
    m_popup = std::make_unique<NewMessagePopup>(m_values, m_platform.sound); // 4
    m_notice = std::make_unique<NewMessageNotice>(m_values, *m_popup, m_platform.notifier, m_platform.sound);
    // 5. the title text is the main window's (MainWindow::setTitleFromVersion)
    m_chooser = new SectionChooser(m_programFolder); // 6
    m_mainWindow->setChooserPanel(m_chooser);
    // The first thing a member does here is pick a section: the keys start there, not on "выйти".
    m_chooser->sectionList()->setFocus();
    useWindowKeys(*m_mainWindow, {.defaultButton = m_chooser->createButton()});
    m_programKeys = new ProgramShortcuts(*m_mainWindow);
    m_account = new AccountPanel(m_values, m_forumOpener, forumHost); // 7
    m_mainWindow->setAccountPanel(m_account);
    // 8. the status panel is built by the main window
    m_availability = std::make_unique<AvailabilityMonitor>(m_values, m_platform.pinger, forumHost); // 9
    // 10. the chat window: switched off in this version, so built the first time "сервис" opens it
    // (chatWindow)
    // 11. Release forms: none at start, a new one for every request (newReleaseForm)
    // 12. the Post window: built on first use (generate)
    // 13. window growth: MainWindow::grow
    m_preview = std::make_unique<PreviewWindow>(m_platform.htmlViews.create(),
                                                pathFromUtf8(m_programFolder.toStdString())); // 14
    m_programKeys->cover(*m_preview);
    // Beside the Post window, where the member last had it.
    keepOnScreen(*m_preview, [this]() -> const QWidget* { return m_post.get(); });
    openAtLeast(*m_preview, 0.5); // a page to read: half the screen's height at least
    rememberedPlace(*m_preview, readWindowPlace(m_settings.configPath(), "preview"));
    m_opener = std::make_unique<ReleaseFileOpener>(m_platform.fileDialogs, &m_values); // 15
    // The forms' torrents: the announce address in the secret store, the torrent module on first use.
    m_torrent = std::make_unique<TorrentSupport>(m_platform.secretStore, m_platform.messageBoxes);
    m_shotModule = std::make_unique<ModuleShotTaker>();
    m_relay = std::make_unique<SingleInstanceRelay>(
        relayFolder.isEmpty() ? SingleInstanceRelay::defaultFolder() : relayFolder); // 16
    // 17. the About window: built by the main window on first use

    // What the member typed survives a crash in the program folder's recovery folder.
    m_recoveryFolder =
        std::make_unique<RecoveryFolder>(QDir(m_programFolder).filePath(QStringLiteral("recovery")));
    m_recovery = std::make_unique<RecoveryKeeper>(*m_recoveryFolder);
}

// "опубликовать" of the Post window publishes its post as a topic of the release it was generated
// from, with that release's .torrent, and records the topic with the release.
void CompositionRoot::buildPublishing() {
    m_publisher = std::make_unique<TopicPublisher>(m_values);
    TopicPublishing::Hooks hooks;
    hooks.source = [this]() -> std::optional<PublishingSource> {
        if (!m_post || !m_postForm)
            return std::nullopt;
        const ReleaseForm& form = *m_postForm;
        PublishingSource source;
        source.section = QString::fromStdString(form.section().name);
        source.newTopicAddress = QString::fromStdString(form.section().newTopicAddress);
        source.title = m_post->titleText();
        source.text = m_post->postText();
        source.torrentPath = QString::fromStdString(form.extras().torrentPath);
        source.topicAddress = QString::fromStdString(form.extras().topicAddress);
        const auto& fields = form.fieldDefinitions();
        source.expectsTorrent = std::any_of(fields.begin(), fields.end(), [](const FieldDefinition& field) {
            return !field.torrent.empty();
        });
        source.release = m_postForm.data();
        return source;
    };
    // The topic goes into the release at once: into its file too when nothing else there waits to be
    // saved, else with the rest of its changes (and meanwhile into its recovery record).
    hooks.recordTopic = [](QObject* release, const QString& topic) {
        auto* form = qobject_cast<ReleaseForm*>(release);
        if (!form)
            return;
        const bool onlyTheTopic = !form->isModified() && !form->releaseFilePath().isEmpty();
        ReleaseExtras extras = form->extras();
        extras.topicAddress = topic.toStdString();
        form->setExtras(extras);
        if (onlyTheTopic)
            form->saveNow();
    };
    m_publishing =
        std::make_unique<TopicPublishing>(*m_publisher, *m_session, m_values, m_platform.messageBoxes,
                                          m_platform.fileDialogs, m_forumOpener, std::move(hooks));
}

void CompositionRoot::connectAll() {
    MainWindow* main = m_mainWindow.get();
    ReleaseFileOpener* opener = m_opener.get();
    ForumSession* session = m_session.get();

    // The status panel; "меню", "выйти" and the menu rows "правила трекера", "справка" and "о программе"
    // are the main window's own.
    QObject::connect(main, &MainWindow::loginClicked, m_login.get(), &QWidget::show);
    QObject::connect(main, &MainWindow::serviceClicked, main, [this] { chatWindow().open(); });
    QObject::connect(main, &MainWindow::unloadAllFormsRequested, main, [this] { unloadAllForms(); });
    QObject::connect(main, &MainWindow::torrentSettingsRequested, m_torrent.get(),
                     &TorrentSupport::showSettings);
    QObject::connect(main, &MainWindow::openReleaseRequested, opener, &ReleaseFileOpener::open);

    // The forum.
    QObject::connect(m_login.get(), &LoginWindow::logInRequested, session, &ForumSession::logIn);
    // Credentials are saved only once the forum has taken them.
    QObject::connect(session, &ForumSession::logInSucceeded, m_login.get(), &LoginWindow::logInSucceeded);
    QObject::connect(session, &ForumSession::logInFailed, m_login.get(), &LoginWindow::logInFailed);
    QObject::connect(m_login.get(), &LoginWindow::settingsChanged, main,
                     [this] { m_settings.save(SettingsGroup::D); });
    // A password the secret store would not take is kept for this run only; the member hears of it once.
    m_settings.setPasswordNotStoredHandler([this] {
        m_platform.messageBoxes.inform(QStringLiteral("Хранилище паролей недоступно: пароль не сохранён и "
                                                      "будет забыт при выходе из программы."),
                                       QStringLiteral("relquill"), MessageBoxes::Icon::Information);
    });
    QObject::connect(session, &ForumSession::loggedIn, main, [this] {
        m_mainWindow->loggedIn();
        m_mainWindow->grow();
        m_mainWindow->enableService();
        m_account->showPanel();
    });
    // "выйти из аккаунта": the session ends, polling stops, the figures go; the log-in window keeps the
    // saved password unless "сохранить пароль" was unticked.
    QObject::connect(main, &MainWindow::logOutRequested, session, &ForumSession::logOut);
    QObject::connect(session, &ForumSession::loggedOut, main, &MainWindow::loggedOut);
    QObject::connect(session, &ForumSession::loggedOut, m_account, &AccountPanel::clearFigures);
    QObject::connect(session, &ForumSession::loggedOut, m_login.get(), &LoginWindow::loggedOut);
    QObject::connect(session, &ForumSession::figures, m_account, &AccountPanel::showFigures);
    QObject::connect(session, &ForumSession::pageParsed, main, &MainWindow::pageParsed);
    QObject::connect(session, &ForumSession::pollSucceeded, m_account, &AccountPanel::figuresRead);
    QObject::connect(session, &ForumSession::pollFailed, m_account, &AccountPanel::figuresNotRead);
    QObject::connect(m_account, &AccountPanel::freshnessChanged, main, &MainWindow::setTrayNote);
    QObject::connect(m_account, &AccountPanel::intervalChosen, main, &MainWindow::intervalChosen);
    QObject::connect(m_account, &AccountPanel::settingsChanged, main,
                     [this] { m_settings.save(SettingsGroup::E); });
    QObject::connect(m_notice.get(), &NewMessageNotice::openInbox, main, [this] {
        m_forumOpener.openUrl(QString::fromStdString(inboxAddress(build::kForumHost)));
    });
    QObject::connect(m_availability.get(), &AvailabilityMonitor::forumHostAnswered, main, [this] {
        if (m_values.number("autoconnect") == 1) {
            // The automatic log-in waits for the password that the secret store is still looking up.
            if (m_settings.passwordPending())
                m_logInWhenPasswordArrives = true;
            else
                m_login->logInNow();
        }
        m_mainWindow->switchForumAvailableOn();
    });
    QObject::connect(m_availability.get(), &AvailabilityMonitor::chatHostAnswered, main,
                     &MainWindow::switchChatAvailableOn);

    // Releases.
    QObject::connect(m_chooser, &SectionChooser::createRequested, main,
                     [this](const QString& section) { newReleaseForm(section); });
    QObject::connect(m_chooser, &SectionChooser::openRequested, opener, &ReleaseFileOpener::open);
    QObject::connect(opener, &ReleaseFileOpener::sectionFound, main,
                     [this](const QString& section) { newReleaseForm(section); });
    QObject::connect(opener, &ReleaseFileOpener::fileFound, main, [this](const QString& path) {
        if (m_releaseForms.empty())
            return;
        ReleaseForm& form = *m_releaseForms.back();
        form.loadValues(path);
        showSavedPost(form);
    });
    QObject::connect(m_relay.get(), &SingleInstanceRelay::file, opener, &ReleaseFileOpener::openPath);
    QObject::connect(m_relay.get(), &SingleInstanceRelay::handedOver, main, [this] { endAtOnce(); });
    QObject::connect(m_relay.get(), &SingleInstanceRelay::handOverFailed, main, [this] { startProgram(); });

    // The main window's timers.
    main->setForumConnectionState([session] { return session->connected(); });
    main->setChatConnectionState([this] { return m_chat ? m_chat->connected() : 0; });
    main->setNewMessageCheck([this] {
        if (m_newMessageCheck.tick(m_values.get("msg")))
            m_notice->announce();
    });
    QObject::connect(main, &MainWindow::pollRequested, session, &ForumSession::poll);

    // "выйти" names the unsaved work, if any, instead of the plain question.
    main->setExitQuestion([this] { return askBeforeExit(); });
    // The close sequence: the chat first, then autoconnect is saved; a clean end keeps nothing for
    // recovery.
    QObject::connect(main, &MainWindow::closing, main, [this] { m_recovery->endCleanly(); });
    QObject::connect(main, &MainWindow::closing, main, [this] {
        if (m_chat)
            m_chat->close();
    });
    QObject::connect(main, &MainWindow::closing, main, [this] { m_settings.save(SettingsGroup::C); });
    QObject::connect(main, &MainWindow::closing, main, [this] {
        if (m_post)
            writeWindowPlace(m_settings.configPath(), "post", placeToRemember(*m_post));
        writeWindowPlace(m_settings.configPath(), "preview", placeToRemember(*m_preview));
    });
    QObject::connect(main, &MainWindow::ended, main, [this] { endAtOnce(); });
}

ChatWindow& CompositionRoot::chatWindow() {
    if (!m_chat) {
        m_chatView = m_platform.htmlViews.create();
        m_chat = std::make_unique<ChatWindow>(m_values, m_platform.messageBoxes, *m_chatView,
                                              withTrailingSeparator(m_programFolder));
        keepOnScreen(*m_chat);
    }
    return *m_chat;
}

// Every "создать" and every opened release file gets a form of its own, kept in opening order.
ReleaseForm& CompositionRoot::newReleaseForm(const QString& section) {
    auto form = std::make_unique<ReleaseForm>(m_values, m_platform.shell, m_platform.fileDialogs,
                                              m_platform.messageBoxes);
    ReleaseForm* raw = form.get();
    raw->setTorrentSupport(m_torrent.get());
    raw->setShotModule(m_shotModule.get());
    QObject::connect(raw, &ReleaseForm::generateRequested, m_mainWindow.get(),
                     [this, raw] { generate(*raw); });
    m_releaseForms.push_back(std::move(form));
    m_programKeys->cover(*raw);
    raw->show();
    raw->openForSection(section);
    m_recovery->watchForm(raw);
    m_preview->prepare(); // a preview may follow: its first page then shows at once
    return *raw;
}

// The form that asked becomes the current one; the Post window (built on first use) reads it. A post
// that replaced the old one belongs to this release from now on, and its edits start afresh.
void CompositionRoot::generate(ReleaseForm& form) {
    m_currentForm = &form;
    form.makeCurrent();
    PostWindow& post = ensurePostWindow();
    m_replacingPost = true;
    post.generate(*m_currentForm);
    m_replacingPost = false;
    if (post.isEdited())
        return; // the member kept the edited post
    m_postForm = &form;
    postChanged();
}

// The member's edits of the post go into the release it came from, as they are typed.
void CompositionRoot::postChanged() {
    if (m_replacingPost || !m_postForm || !m_post)
        return;
    ReleaseExtras extras = m_postForm->extras();
    extras.postEdited = m_post->isEdited();
    const RecoveryRecord post = m_post->recoveryRecord();
    extras.postTitle = extras.postEdited ? post.title : std::string();
    extras.postText = extras.postEdited ? post.text : std::string();
    m_postForm->setExtras(extras);
}

// A release saved (or left by a crash) with an edited post shows that post again. An edited post of
// no release is not replaced without asking.
void CompositionRoot::showSavedPost(ReleaseForm& form) {
    const ReleaseExtras& extras = form.extras();
    if (!extras.postEdited)
        return;
    PostWindow& post = ensurePostWindow();
    if (post.isEdited() && !m_postForm &&
        !m_platform.messageBoxes.askYesNo(
            QStringLiteral("Текст поста изменён и не сохранён ни в одном релизе. Заменить его текстом поста "
                           "из релиза «%1»?")
                .arg(form.displayName()),
            QStringLiteral("relquill"), MessageBoxes::Icon::Question))
        return;
    m_postForm = &form;
    RecoveryRecord saved;
    saved.kind = RecoveryRecord::Kind::Post;
    saved.title = extras.postTitle;
    saved.text = extras.postText;
    m_replacingPost = true;
    post.restore(saved, &form);
    m_replacingPost = false;
}

PostWindow& CompositionRoot::ensurePostWindow() {
    if (!m_post) {
        m_post = std::make_unique<PostWindow>(m_values, m_platform.clipboard, m_forumOpener,
                                              m_platform.messageBoxes,
                                              pathFromUtf8(m_programFolder.toStdString()));
        QObject::connect(m_post.get(), &PostWindow::previewRequested, m_preview.get(), &PreviewWindow::show);
        QObject::connect(m_post.get(), &PostWindow::captionRequested, m_preview.get(),
                         &PreviewWindow::caption);
        // An open preview follows the typing.
        QObject::connect(m_post.get(), &PostWindow::postEdited, m_preview.get(), &PreviewWindow::follow);
        QObject::connect(m_post.get(), &PostWindow::changed, m_post.get(), [this] { postChanged(); });
        m_recovery->watchPost(m_post.get());
        m_publishing->attach(m_post->publishBar());
        m_programKeys->cover(*m_post);
        // Beside the form it was generated from; after a recovery, beside the form whose post it shows.
        keepOnScreen(*m_post, [this]() -> const QWidget* {
            return m_currentForm ? m_currentForm : m_postForm.data();
        });
        rememberedPlace(*m_post, readWindowPlace(m_settings.configPath(), "post"));
    }
    return *m_post;
}

bool CompositionRoot::askBeforeExit() {
    std::vector<ReleaseForm*> forms;
    for (const auto& form : m_releaseForms)
        forms.push_back(form.get());
    return relquill::askBeforeExit(m_platform.messageBoxes, forms, m_post.get(), m_postForm.data());
}

// A form or the post that a crash left behind comes back as it was, and counts as unsaved; a form's
// edited post comes back into the Post window. A post record that is not the post of the form put
// back last belongs to no release.
void CompositionRoot::restore(const RecoveryRecord& record) {
    if (record.kind == RecoveryRecord::Kind::Post) {
        if (m_postForm &&
            (m_postForm->extras().postTitle != record.title || m_postForm->extras().postText != record.text))
            m_postForm = nullptr;
        ensurePostWindow().restore(record, m_postForm.data());
        return;
    }
    ReleaseForm& form = newReleaseForm(QString::fromStdString(record.section));
    form.restore(record);
    showSavedPost(form);
}

// "выгрузить все формы": every form, last opened first, hears it is going, then all go.
// A modified form asks first; Cancel on any of them keeps every form.
void CompositionRoot::unloadAllForms() {
    for (auto it = m_releaseForms.rbegin(); it != m_releaseForms.rend(); ++it) {
        if (!(*it)->confirmClose())
            return;
    }
    for (auto it = m_releaseForms.rbegin(); it != m_releaseForms.rend(); ++it)
        (*it)->beforeUnload();
    m_currentForm = nullptr;
    m_releaseForms.clear();
}

// After the close sequence, or at once when a start handed its file over (no exit question then).
void CompositionRoot::endAtOnce() {
    m_ended = true;
    if (m_endHandler)
        m_endHandler();
}

void CompositionRoot::passwordArrived() {
    m_login->passwordArrived();
    if (std::exchange(m_logInWhenPasswordArrives, false))
        m_login->logInNow();
}

bool CompositionRoot::start(const QStringList& arguments, std::function<void()> running) {
    m_running = std::move(running);
    // 1. the Single-instance relay: it may hand this start's file over and end it then
    m_relay->start(arguments);
    if (!m_relay->isHandingOver())
        startProgram();
    return !m_ended;
}

void CompositionRoot::startProgram() {
    // 2. settings; the secret store's answer may come after the window shows, it must not hold it up
    m_settings.loadAtStartUp([this] { passwordArrived(); });
    // Where the program cannot place its own windows (Wayland), the desktop's notices are the default.
    m_notice->setPreference(QString::fromStdString(ini::readString(
                                pathFromUtf8(m_settings.configPath().toStdString()), "general", "notify")),
                            !QGuiApplication::platformName().startsWith(QStringLiteral("wayland")));
    // 3. the title label
    m_mainWindow->setTitleFromVersion();
    // 4. the Availability monitor
    m_availability->start();
    // 5. the section catalogue
    m_chooser->fill();
    // 6. the program folder, which is also where relative data names resolve
    m_values.set("curdir", withTrailingSeparator(m_programFolder).toStdString());
    QDir::setCurrent(m_programFolder);

    m_mainWindow->showCentred();
    m_mainWindow->startTimers();
    // Then the start-up actions of the other windows, in build order.
    m_login->fillFromSettings();
    // What a program that did not end cleanly left behind.
    m_recovery->offerLeftBehind(m_platform.messageBoxes,
                                [this](const RecoveryRecord& record) { restore(record); });
    if (m_running)
        std::exchange(m_running, {})();
}

} // namespace relquill
