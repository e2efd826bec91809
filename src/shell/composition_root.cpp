#include "shell/composition_root.h"

#include "generator/release_file_opener.h"
#include "platform/message_boxes.h"
#include "platform/qt_tray_icon.h"
#include "relquill/build_config.h"
#include "shell/desktop_look.h"
#include "shell/main_window.h"
#include "shell/shell_resources.h"
#include "shell/single_instance_relay.h"

#include <QApplication>
#include <QDir>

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

    const QString forumHost = QString::fromUtf8(build::kForumHost);
    m_mainWindow =
        std::make_unique<MainWindow>(m_values, m_platform.messageBoxes, m_platform.shell, *m_tray, forumHost);
    // 1. login window: m_login = std::make_unique<LoginWindow>(...);
    // 2. exit question: the platform's message boxes (MainWindow::askToExit).
    // 3. Forum session: m_session = std::make_unique<ForumSession>(m_values, ...);
    // 4. New-message popup: m_popup = std::make_unique<NewMessagePopup>(...);
    // 5. title text: MainWindow::titleText().
    // 6. section chooser: m_chooser = new SectionChooser(...); m_mainWindow->setChooserPanel(m_chooser);
    // 7. Account panel: m_account = new AccountPanel(...); m_mainWindow->setAccountPanel(m_account);
    // 8. status panel: built by the main window.
    // 9. Availability monitor: m_availability = std::make_unique<AvailabilityMonitor>(m_values, ...);
    // 10. Chat window: m_chat = std::make_unique<ChatWindow>(m_values, ...);
    // 11. Release forms: none at start; std::vector<std::unique_ptr<ReleaseForm>> m_releaseForms, in
    //     opening order, a new one for every request (see connectAll()).
    // 12. Post window: built on first use (the Release form's generate-requested row).
    // 13. window growth: MainWindow::grow().
    // 14. Preview window: m_preview = std::make_unique<PreviewWindow>(...);
    m_opener = std::make_unique<ReleaseFileOpener>(m_platform.fileDialogs); // 15
    m_relay = std::make_unique<SingleInstanceRelay>(
        relayFolder.isEmpty() ? SingleInstanceRelay::defaultFolder() : relayFolder); // 16
    // 17. About window: built by the main window on first use.
}

void CompositionRoot::connectAll() {
    MainWindow* main = m_mainWindow.get();

    // status panel "войти" -> the login window's show:
    //   QObject::connect(main, &MainWindow::loginClicked, m_login, &LoginWindow::showWindow);
    // status panel "сервис" -> the Chat window's open:
    //   QObject::connect(main, &MainWindow::serviceClicked, m_chat, &ChatWindow::open);
    // status panel "меню" and "выйти", and the menu rows "правила трекера", "справка", "о программе":
    //   handled inside the main window.
    // menu "выгрузить все формы": every Release form, last opened first, gets before-unload, then goes:
    //   QObject::connect(main, &MainWindow::unloadAllFormsRequested, [this] {
    //       for (auto it = m_releaseForms.rbegin(); it != m_releaseForms.rend(); ++it) (*it)->beforeUnload();
    //       m_releaseForms.clear(); });
    ReleaseFileOpener* opener = m_opener.get();
    QObject::connect(main, &MainWindow::openReleaseRequested, opener, &ReleaseFileOpener::open);
    // login window log-in -> the Forum session's log-in (it reads the two fields when it needs them).
    // Forum session logged-in -> main->grow(); main->enableService(); m_account->showPanel();
    // Forum session figures -> m_account->showFigures(name, uploaded, downloaded, ratio);
    // Forum session page-parsed -> main->pageParsed();
    // Account panel interval-chosen -> main->intervalChosen(ms);
    // New-message popup open-inbox -> the browser opens the inbox:
    //   m_platform.shell.openUrl("http://" + host + "/ucp.php?i=pm&folder=inbox");
    // Availability monitor forum-host-answered ->
    //   if (m_values.text("autoconnect") == "1") m_login->logInNow(); then main->switchForumAvailableOn();
    // Availability monitor chat-host-answered -> main->switchChatAvailableOn();
    // section chooser create-requested(section) -> a new Release form, added to the list, openForSection;
    // section chooser open-requested -> opener->open();
    // release file opener section-found(section) -> a new Release form, added, openForSection:
    //   QObject::connect(opener, &ReleaseFileOpener::sectionFound, ..., [this](const QString& s) { ... });
    // release file opener file-found(path) -> m_releaseForms.back()->loadValues(path):
    //   QObject::connect(opener, &ReleaseFileOpener::fileFound, ..., [this](const QString& p) { ... });
    // Release form generate-requested -> that form becomes current (makeCurrent), then the Post window
    //   (built now if needed) gets generate and reads the current form through ReleaseValues;
    // Post window preview events -> m_preview->show(text) and m_preview->caption(title);
    QObject::connect(m_relay.get(), &SingleInstanceRelay::file, opener, &ReleaseFileOpener::openPath);
    QObject::connect(m_relay.get(), &SingleInstanceRelay::handedOver, main, [this] { endAtOnce(); });
    // Timers: main->setForumConnectionState([this] { return m_session->connectionState(); });
    //         main->setChatConnectionState([this] { return m_chat->connectionState(); });
    //         main->setNewMessageCheck([this] { m_popup->checkNewMessages(); });
    //         QObject::connect(main, &MainWindow::pollRequested, m_session, &ForumSession::poll);

    // main window closing -> the Chat window's close (m_chat->close() goes first here), then autoconnect.
    QObject::connect(main, &MainWindow::closing, main, [this] { m_settings.save(SettingsGroup::C); });
    QObject::connect(main, &MainWindow::ended, main, [this] { endAtOnce(); });
}

// After the close sequence, or at once when a start handed its file over (no exit question then).
void CompositionRoot::endAtOnce() {
    m_ended = true;
    if (m_endHandler)
        m_endHandler();
}

bool CompositionRoot::start(const QStringList& arguments) {
    // 1. the Single-instance relay: it may hand this start's file over and end it here
    m_relay->start(arguments);
    if (m_ended)
        return false;
    // 2. settings
    m_settings.loadAtStartUp();
    // 3. the title label
    m_mainWindow->setTitleFromVersion();
    // 4. the Availability monitor: m_availability->start();
    // 5. the section catalogue: m_chooser->loadCatalogue();
    // 6. the program folder, which is also where relative data names resolve
    m_values.set("curdir", withTrailingSeparator(m_programFolder).toStdString());
    QDir::setCurrent(m_programFolder);

    m_mainWindow->showCentred();
    m_mainWindow->startTimers();
    // Then the start-up actions of the other windows, in build order: m_login->startUp(); ...
    return true;
}

} // namespace relquill
