// The program's main roads, end to end through the composition root: real windows on the offscreen
// platform, the program's own data in a temporary program folder, a test forum on 127.0.0.1, and the
// desktop services faked.
#include "chat/chat_window.h"
#include "core/file_io.h"
#include "core/ini_file.h"
#include "forum/forum_session.h"
#include "forum/login_window.h"
#include "generator/field_panel.h"
#include "generator/release_file.h"
#include "generator/release_form.h"
#include "generator/section_chooser.h"
#include "generator/value_picker.h"
#include "monitor/account_panel.h"
#include "monitor/availability_monitor.h"
#include "monitor/new_message_popup.h"
#include "platform/html_view.h"
#include "post/post_window.h"
#include "post/preview_window.h"
#include "relquill/build_config.h"
#include "shell/composition_root.h"
#include "shell/indicator_light.h"
#include "shell/main_menu.h"
#include "shell/main_window.h"
#include "shell/single_instance_relay.h"
#include "shell/status_panel.h"
#include "support/fake_platform.h"
#include "support/fake_tray_icon.h"
#include "support/test_files.h"
#include "support/test_forum/test_forum.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>

namespace relquill::test {
namespace {

const QString kForumHost = QString::fromUtf8(build::kForumHost);

struct CliRun {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

CliRun runCli(const QString& root, const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(RELQUILL_APP_DIR "/relquill-cli"), QStringList{"--root", root} + arguments);
    if (!process.waitForStarted(10000) || !process.waitForFinished(30000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

// Types text as a member does, one key at a time (letters outside Latin-1 included); a line feed is
// the Return key.
void typeInto(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        if (c == QLatin1Char('\n')) {
            QTest::keyClick(widget, Qt::Key_Return);
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

void click(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isEnabled());
    QTest::mouseClick(widget, Qt::LeftButton);
}

// The whole program on fakes, in a temporary program folder holding a copy of the program's data.
class RoadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        m_savedCurrent = QDir::currentPath();
        ASSERT_TRUE(copyTree(QStringLiteral(RELQUILL_DATA_DIR), m_folder.path()));
    }
    void TearDown() override {
        m_root.reset();
        QDir::setCurrent(m_savedCurrent);
    }

    // Builds the program; `start()` then runs its start-up.
    void build() {
        m_root = CompositionRoot::create(m_fakes.platform, m_folder.path(), {},
                                         std::make_unique<FakeTrayIcon>(), relayFolder());
        ASSERT_TRUE(m_root);
        m_root->setEndHandler([this] { ++m_endHandlerRuns; });
    }
    void start() { ASSERT_TRUE(m_root->start({})); }

    QString path(const QString& name) const { return m_folder.filePath(name); }
    QString relayFolder() const { return path(QStringLiteral("relay")); }
    std::filesystem::path configFile() const {
        return pathFromUtf8(path(QStringLiteral("config.ini")).toStdString());
    }
    std::string configValue(const char* section, const char* key) const {
        ini::forget(configFile());
        return ini::readString(configFile(), section, key);
    }

    MainWindow& window() { return m_root->mainWindow(); }

    // The member picks a section on the chooser and presses "создать".
    ReleaseForm& createForm(const QString& section) {
        SectionChooser& chooser = m_root->sectionChooser();
        QComboBox* list = chooser.sectionList();
        const int row = list->findText(section);
        EXPECT_GE(row, 0) << section.toStdString();
        list->setFocus();
        for (int step = 0; step < list->count() && list->currentIndex() < row; ++step)
            QTest::keyClick(list, Qt::Key_Down); // a keyboard pick counts as a pick
        EXPECT_EQ(list->currentIndex(), row);
        EXPECT_TRUE(chooser.createButton()->isEnabled());
        const std::size_t before = m_root->releaseForms().size();
        QTest::mouseClick(chooser.createButton(), Qt::LeftButton);
        // A missing form ends the test here rather than in undefined behaviour.
        if (m_root->releaseForms().size() != before + 1)
            throw std::runtime_error("no new Release form");
        return *m_root->releaseForms().back();
    }

    static FieldPanel* field(ReleaseForm& form, const std::string& identifier) {
        for (int i = 0; i < form.fieldCount(); ++i) {
            if (form.panel(i)->definition().identifier == identifier)
                return form.panel(i);
        }
        ADD_FAILURE() << "no field " << identifier;
        return nullptr;
    }

    // Goes to the field through the form's field list, as a click on its name does.
    static void goTo(ReleaseForm& form, const FieldPanel* panel) {
        for (int i = 0; i < form.fieldCount(); ++i) {
            if (form.panel(i) == panel)
                form.fieldList()->setCurrentRow(i);
        }
    }

    // Goes to the field and types into its input control.
    static void fill(ReleaseForm& form, const std::string& identifier, const QString& text) {
        FieldPanel* panel = field(form, identifier);
        ASSERT_NE(panel, nullptr);
        goTo(form, panel);
        ASSERT_TRUE(panel->isVisible());
        QWidget* input = panel->inputControl();
        ASSERT_NE(input, nullptr);
        if (panel->comboBox())
            input = panel->comboBox()->lineEdit();
        typeInto(input, text);
    }

    static void pickTemplate(ReleaseForm& form, const QString& name) {
        const int row = form.templateList()->findText(name);
        ASSERT_GE(row, 0) << name.toStdString();
        form.templateList()->setCurrentIndex(row);
        EXPECT_TRUE(form.generateButton()->isEnabled());
    }

    // A film release filled the way a member fills it; the genres come through the value picker.
    void fillFilm(ReleaseForm& form) {
        fill(form, "title", QStringLiteral("Тёмный рыцарь"));
        fill(form, "title_orig", QStringLiteral("The Dark Knight"));
        fill(form, "year", QStringLiteral("2008"));
        fill(form, "director", QStringLiteral("Кристофер Нолан"));
        fill(form, "description",
             QStringLiteral("Бэтмен поднимает ставки.\nГотэм & <Джокер> [b]не[/b] 100%"));
        fill(form, "quality", QStringLiteral("BDRip"));
        fill(form, "size", QStringLiteral("2.18 GB"));

        FieldPanel* genre = field(form, "genre");
        ASSERT_NE(genre, nullptr);
        ASSERT_NE(genre->plusButton(), nullptr);
        goTo(form, genre);
        click(genre->plusButton());
        ValuePicker* picker = form.valuePicker();
        ASSERT_TRUE(picker->isVisible());
        const QStringList offered = picker->values();
        ASSERT_GE(offered.size(), 3);
        auto* list = picker->findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
        for (int row : {2, 0}) {
            const QRect rect = list->visualItemRect(list->item(row));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        }
        EXPECT_EQ(picker->markedRows(), (QList<int>{0, 2}));
        picker->accept();
        EXPECT_FALSE(picker->isVisible());
        m_genres = offered[0] + QStringLiteral(", ") + offered[2];
        EXPECT_EQ(genre->value(), m_genres);
    }

    QTemporaryDir m_folder;
    QString m_savedCurrent;
    FakePlatform m_fakes;
    std::unique_ptr<CompositionRoot> m_root;
    int m_endHandlerRuns = 0;
    QString m_genres;
};

// From "создать" to the clipboard and the preview, and the same release through relquill-cli.
TEST_F(RoadsTest, ReleasePostFromChooserToClipboardAndPreviewMatchesTheCli) {
    build();
    start();
    const QString section = QStringLiteral("Фильмы");
    const QString templateName = QStringLiteral("краткий.txt");
    ASSERT_GE(m_root->sectionChooser().sectionList()->findText(section), 0);
    EXPECT_FALSE(m_root->sectionChooser().createButton()->isEnabled()) << "nothing picked yet";

    ReleaseForm& form = createForm(section);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.sectionName(), section.toStdString());
    EXPECT_EQ(QString::fromStdString(m_root->values().text("release_dir")), QStringLiteral("films"));
    fillFilm(form);
    pickTemplate(form, templateName);

    // "сохранить" writes the release file the cli reads below.
    const QString release = path(QStringLiteral("dark knight.rql"));
    m_fakes.fileDialogs.setNextPath(release);
    click(form.saveButton());
    ASSERT_TRUE(QFile::exists(release));
    EXPECT_EQ(readReleaseSection(pathFromUtf8(release.toStdString())), section.toStdString());

    EXPECT_EQ(m_root->postWindow(), nullptr) << "built on first use";
    click(form.generateButton());
    PostWindow* post = m_root->postWindow();
    ASSERT_NE(post, nullptr);
    EXPECT_TRUE(post->isVisible());
    EXPECT_TRUE(form.isMinimized());

    const CliRun cliPost = runCli(m_folder.path(), {"post", release, templateName});
    ASSERT_EQ(cliPost.status, 0) << cliPost.err.toStdString();
    const CliRun cliTitle = runCli(m_folder.path(), {"title", release});
    ASSERT_EQ(cliTitle.status, 0) << cliTitle.err.toStdString();
    const CliRun cliPreview = runCli(m_folder.path(), {"preview", release, templateName});
    ASSERT_EQ(cliPreview.status, 0) << cliPreview.err.toStdString();

    // What the member typed reached the post and the title.
    const QString postText = QString::fromUtf8(cliPost.out);
    for (const QString& typed : {QStringLiteral("Тёмный рыцарь"), QStringLiteral("The Dark Knight"),
                                 QStringLiteral("Кристофер Нолан"), QStringLiteral("2.18 GB"), m_genres}) {
        EXPECT_TRUE(postText.contains(typed)) << typed.toStdString();
    }
    EXPECT_EQ(QString::fromUtf8(cliTitle.out), QStringLiteral("Тёмный рыцарь / The Dark Knight (2008)\n"));

    // The editor holds the expansion byte for byte (one line-break character per CR LF); the title box
    // holds the title.
    QString editor = post->editor()->toPlainText();
    editor.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    EXPECT_EQ(editor.toUtf8(), cliPost.out);
    EXPECT_EQ(post->titleText().toUtf8() + '\n', cliTitle.out); // the cli ends every result with a line break

    // "копировать": the post as the editor gives it back (a final line break dropped).
    click(post->button(QStringLiteral("копировать")));
    QByteArray given = cliPost.out;
    if (given.endsWith("\r\n") && !given.endsWith("\r\n\r\n"))
        given.chop(2);
    EXPECT_EQ(m_fakes.clipboard.text.toUtf8(), given);

    // "создать тему": the section's new-topic address in the browser.
    click(post->button(QStringLiteral("создать тему")));
    EXPECT_EQ(m_fakes.shell.urls.value(0),
              QStringLiteral("http://tarnhall.example/posting.php?mode=post&f=12"));

    // "просмотр": the preview window shows the converted page under the post's title.
    PreviewWindow& preview = m_root->previewWindow();
    EXPECT_FALSE(preview.isVisible());
    click(post->button(QStringLiteral("просмотр")));
    EXPECT_TRUE(preview.isVisible());
    auto* view = dynamic_cast<FakeHtmlView*>(&preview.view());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->pages.size(), 1);
    EXPECT_EQ(view->pages[0].toUtf8(), cliPreview.out);
    EXPECT_EQ(QDir(view->baseFolders[0]).absolutePath(), QDir(m_folder.path()).absolutePath());
    EXPECT_EQ(preview.windowTitle(), post->titleText());

    // A second generate reuses the one Post window.
    form.showNormal();
    click(form.generateButton());
    EXPECT_EQ(m_root->postWindow(), post);
    EXPECT_TRUE(m_fakes.messageBoxes.shown.empty());
}

// Automatic log-in once the forum host answers, then a poll that brings a new private message.
TEST_F(RoadsTest, ForumPollFromAutomaticLogInToTheNewMessagePopup) {
    TestForum forum;
    ASSERT_TRUE(forum.listen());
    forum.setHostName(kForumHost);
    forum.setMessages(1, 3);
    // An older config.ini: the password in clear text, automatic log-in on, a minute between polls.
    ASSERT_TRUE(ini::writeString(configFile(), "net", "username", "member"));
    ASSERT_TRUE(ini::writeString(configFile(), "net", "password", "secret"));
    ASSERT_TRUE(ini::writeString(configFile(), "general", "update_time", "60000"));
    ASSERT_TRUE(ini::writeString(configFile(), "general", "autoconnect", "1"));
    ASSERT_TRUE(ini::writeString(configFile(), "net", "https", "0")); // the test forum speaks plain HTTP
    m_fakes.pinger.setReachable(kForumHost, QStringLiteral("127.0.0.1"));

    build();
    m_root->values().set("port", forum.port());
    start();

    // The clear-text password moved into the secret store; config.ini keeps none.
    EXPECT_EQ(m_fakes.secretStore.passwords.value(QStringLiteral("member")), QStringLiteral("secret"));
    EXPECT_EQ(configValue("net", "password"), "");
    LoginWindow& login = m_root->loginWindow();
    EXPECT_EQ(login.userNameField()->text(), QStringLiteral("member"));
    EXPECT_EQ(login.password(), QStringLiteral("secret"));
    EXPECT_EQ(login.passwordField()->placeholderText(), LoginWindow::savedPasswordHint());
    EXPECT_TRUE(login.autoLogInBox()->isChecked());

    StatusPanel* status = window().statusPanel();
    const int startHeight = window().height();
    EXPECT_FALSE(status->loginButton()->isEnabled());
    EXPECT_FALSE(status->serviceButton()->isEnabled());
    EXPECT_FALSE(window().pollTimer()->isActive());
    EXPECT_FALSE(m_root->accountPanel().isVisible());
    AvailabilityMonitor& availability = m_root->availabilityMonitor();
    ASSERT_TRUE(availability.isStartDelayRunning());
    EXPECT_TRUE(forum.requests().isEmpty()) << "nothing before the forum host has answered";

    QSignalSpy pages(&m_root->forumSession(), &ForumSession::pageParsed);
    availability.startDelayTick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !availability.checking(); }, 5000));
    EXPECT_TRUE(status->loginButton()->isEnabled()) << "the forum host answered";
    EXPECT_TRUE(m_fakes.pinger.checked.contains(kForumHost));
    ASSERT_TRUE(pages.wait(15000)) << "the automatic log-in reads the forum page";
    EXPECT_TRUE(m_fakes.messageBoxes.shown.empty());
    ASSERT_GE(forum.requests().size(), 4);
    EXPECT_EQ(forum.requests()[0].target, QByteArray("/ucp.php?mode=login"));
    EXPECT_EQ(forum.requests()[1].body.contains("username=member"), true);
    EXPECT_EQ(forum.requests().last().target, QByteArray("/portal.php?&sid=") + forum.sessionId().toUtf8());

    EXPECT_TRUE(window().isGrown());
    const int grownHeight = startHeight + AccountPanel::kHeight;
    EXPECT_EQ(window().height(), grownHeight);
    EXPECT_TRUE(status->serviceButton()->isEnabled());
    AccountPanel& account = m_root->accountPanel();
    EXPECT_TRUE(account.isVisible());
    EXPECT_TRUE(account.caption().contains(QStringLiteral("member"))) << account.caption().toStdString();
    EXPECT_EQ(account.uploadedLabel()->text(), QStringLiteral("12.5 GB"));
    EXPECT_EQ(account.downloadedLabel()->text(), QStringLiteral("3.1 GB"));
    EXPECT_EQ(account.ratioLabel()->text(), QStringLiteral("4.032"));
    EXPECT_TRUE(account.messagesLabel()->text().contains(QStringLiteral("1/3")))
        << account.messagesLabel()->text().toStdString();
    EXPECT_TRUE(window().pollTimer()->isActive());
    EXPECT_EQ(window().pollTimer()->interval(), 60000);
    window().indicatorTick();
    EXPECT_TRUE(status->forumConnectedLight()->isOn());

    // The first check after the log-in announces the figures; the same figures again announce nothing.
    NewMessagePopup& popup = m_root->newMessagePopup();
    EXPECT_FALSE(popup.isVisible());
    window().newMessageTick();
    EXPECT_TRUE(popup.isVisible());
    EXPECT_TRUE(popup.text().endsWith(QStringLiteral("1/3")));
    const auto finishAnimation = [&popup] {
        for (int step = 0; step < 1000 && (popup.isRevealing() || popup.isFolding()); ++step)
            popup.animationStep();
    };
    finishAnimation();
    EXPECT_EQ(m_fakes.sound.played, QStringList{QStringLiteral("sounds/incoming.wav")});
    QTest::mouseClick(&popup, Qt::RightButton, {}, popup.rect().center());
    finishAnimation();
    EXPECT_FALSE(popup.isVisible());
    window().newMessageTick();
    EXPECT_FALSE(popup.isVisible());

    // A new message on the forum: the next poll reads it and the next check raises the popup.
    forum.setMessages(2, 3);
    forum.setFigures(QStringLiteral("13 GB"), QStringLiteral("3.2 GB"), QStringLiteral("4.062"));
    pages.clear();
    window().pollTick();
    ASSERT_TRUE(pages.wait(15000));
    EXPECT_EQ(window().height(), grownHeight) << "the window grows only once";
    EXPECT_EQ(account.uploadedLabel()->text(), QStringLiteral("13 GB"));
    EXPECT_EQ(window().pollTimer()->interval(), 60000);
    window().newMessageTick();
    ASSERT_TRUE(popup.isVisible());
    EXPECT_TRUE(popup.text().endsWith(QStringLiteral("2/3")));
    finishAnimation();

    // A left click opens the inbox in the browser and folds the popup away.
    EXPECT_TRUE(m_fakes.shell.urls.isEmpty());
    QTest::mouseClick(&popup, Qt::LeftButton, {}, popup.rect().center());
    EXPECT_EQ(m_fakes.shell.urls,
              QStringList{QStringLiteral("http://%1/ucp.php?i=pm&folder=inbox").arg(kForumHost)});
    finishAnimation();
    EXPECT_FALSE(popup.isVisible());

    // Another interval from the panel's menu: at once, in config.ini, and kept by the next poll.
    QAction* thirtySeconds = account.intervalMenu()->actions().value(2);
    ASSERT_NE(thirtySeconds, nullptr);
    thirtySeconds->trigger();
    EXPECT_EQ(window().pollTimer()->interval(), 30000);
    EXPECT_TRUE(window().pollTimer()->isActive());
    EXPECT_EQ(configValue("general", "update_time"), "30000");
    pages.clear();
    window().pollTick();
    ASSERT_TRUE(pages.wait(15000));
    EXPECT_EQ(window().pollTimer()->interval(), 30000);
    EXPECT_TRUE(m_fakes.messageBoxes.shown.empty());
}

// Without automatic log-in the member logs in through "войти" and the login window; the saved
// password goes to the secret store, never to config.ini.
TEST_F(RoadsTest, LogInThroughTheLoginWindow) {
    TestForum forum;
    ASSERT_TRUE(forum.listen());
    forum.setHostName(kForumHost);
    ASSERT_TRUE(ini::writeString(configFile(), "net", "https", "0")); // the test forum speaks plain HTTP
    m_fakes.pinger.setReachable(kForumHost, QStringLiteral("127.0.0.1"));
    build();
    m_root->values().set("port", forum.port());
    start();

    StatusPanel* status = window().statusPanel();
    m_root->availabilityMonitor().startDelayTick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_root->availabilityMonitor().checking(); }, 5000));
    ASSERT_TRUE(status->loginButton()->isEnabled());
    QTest::qWait(50);
    EXPECT_TRUE(forum.requests().isEmpty()) << "no automatic log-in";

    LoginWindow& login = m_root->loginWindow();
    EXPECT_FALSE(login.isVisible());
    click(status->loginButton());
    ASSERT_TRUE(login.isVisible());
    typeInto(login.userNameField(), QStringLiteral("member"));
    typeInto(login.passwordField(), QStringLiteral("secret"));
    click(login.saveBox());
    QSignalSpy pages(&m_root->forumSession(), &ForumSession::pageParsed);
    click(login.logInButton());
    EXPECT_FALSE(login.isVisible());
    ASSERT_TRUE(pages.wait(15000));
    EXPECT_TRUE(m_fakes.messageBoxes.shown.empty());
    EXPECT_TRUE(window().isGrown());
    EXPECT_TRUE(status->serviceButton()->isEnabled());
    EXPECT_EQ(m_root->accountPanel().ratioLabel()->text(), QStringLiteral("4.032"));
    EXPECT_EQ(window().pollTimer()->interval(), MainWindow::kDefaultPollIntervalMs) << "no update_time";
    EXPECT_TRUE(window().pollTimer()->isActive());

    EXPECT_EQ(m_fakes.secretStore.passwords.value(QStringLiteral("member")), QStringLiteral("secret"));
    EXPECT_EQ(configValue("net", "username"), "member");
    EXPECT_EQ(configValue("net", "password"), "");

    // "выйти из аккаунта": polling stops, the figures go, the saved password stays for the next log-in.
    QAction* logOut = window().menu()->item(MainMenu::LogOut);
    ASSERT_NE(logOut, nullptr);
    EXPECT_TRUE(logOut->isEnabled());
    AccountPanel& account = m_root->accountPanel();
    account.figuresNotRead(QStringLiteral("нет ответа"));
    ASSERT_NE(window().trayToolTip(), window().titleText()) << "the tray tells of stale figures";
    forum.clearRequests();
    logOut->trigger();
    EXPECT_FALSE(window().pollTimer()->isActive());
    EXPECT_FALSE(logOut->isEnabled());
    EXPECT_FALSE(m_root->forumSession().isLoggedIn());
    EXPECT_FALSE(account.caption().contains(QStringLiteral("member"))) << account.caption().toStdString();
    for (QLabel* figure : {account.uploadedLabel(), account.downloadedLabel(), account.ratioLabel()})
        EXPECT_EQ(figure->text(), QStringLiteral("0"));
    EXPECT_EQ(account.staleLine(), QString());
    EXPECT_EQ(window().trayToolTip(), window().titleText()) << "no stale note about the figures";
    window().indicatorTick();
    EXPECT_FALSE(status->forumConnectedLight()->isOn());
    EXPECT_EQ(m_fakes.secretStore.passwords.value(QStringLiteral("member")), QStringLiteral("secret"));
    EXPECT_EQ(configValue("net", "username"), "member");
    QTest::qWait(50);
    EXPECT_TRUE(forum.requests().isEmpty());

    // In again with the saved password, nothing typed.
    pages.clear();
    click(status->loginButton());
    click(login.logInButton());
    ASSERT_TRUE(pages.wait(15000));
    EXPECT_TRUE(forum.requests()[1].body.contains("password=secret"));
    EXPECT_TRUE(logOut->isEnabled());
    EXPECT_EQ(account.ratioLabel()->text(), QStringLiteral("4.032"));
    EXPECT_TRUE(window().pollTimer()->isActive());
}

// Every field's value, by identifier.
std::map<std::string, QString> valuesOf(ReleaseForm& form) {
    std::map<std::string, QString> values;
    for (int i = 0; i < form.fieldCount(); ++i)
        values[form.panel(i)->definition().identifier] = form.panel(i)->value();
    return values;
}

// A saved release comes back in a new form, from the menu and from a second start of the program.
TEST_F(RoadsTest, ReleaseFileSavedUnloadedAndOpenedAgain) {
    build();
    start();
    ReleaseForm& film = createForm(QStringLiteral("Фильмы"));
    fillFilm(film);
    const std::map<std::string, QString> saved = valuesOf(film);
    EXPECT_EQ(saved.at("description"),
              QStringLiteral("Бэтмен поднимает ставки.\r\nГотэм & <Джокер> [b]не[/b] 100%"));
    const QString release = path(QStringLiteral("film.rql"));
    m_fakes.fileDialogs.setNextPath(release);
    click(film.saveButton());
    ASSERT_TRUE(QFile::exists(release));
    createForm(QStringLiteral("Музыка"));

    // "выгрузить все формы" destroys every form.
    std::vector<QPointer<ReleaseForm>> forms;
    for (const auto& form : m_root->releaseForms())
        forms.emplace_back(form.get());
    ASSERT_EQ(forms.size(), 2u);
    window().menu()->item(MainMenu::UnloadAllForms)->trigger();
    EXPECT_TRUE(m_root->releaseForms().empty());
    for (const auto& form : forms)
        EXPECT_TRUE(form.isNull());
    window().menu()->item(MainMenu::UnloadAllForms)->trigger(); // with none open: nothing
    EXPECT_TRUE(m_root->releaseForms().empty());

    // "открыть релиз": the file picked in the dialog opens in a new form of its section.
    m_fakes.fileDialogs.setNextPath(release);
    window().menu()->item(MainMenu::OpenRelease)->trigger();
    ASSERT_EQ(m_root->releaseForms().size(), 1u);
    ReleaseForm& opened = *m_root->releaseForms().back();
    EXPECT_TRUE(opened.isVisible());
    EXPECT_EQ(opened.sectionName(), "Фильмы");
    EXPECT_EQ(QFileInfo(opened.releaseFilePath()).canonicalFilePath(),
              QFileInfo(release).canonicalFilePath());
    EXPECT_EQ(valuesOf(opened), saved);

    // A second start, from another folder and with a name relative to it, hands the file over and
    // ends; this program, whose current folder is its own, opens it in another form.
    const QString elsewhere = path(QStringLiteral("other folder"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QFile::copy(release, QDir(elsewhere).filePath(QStringLiteral("film copy.rql"))));
    FakePlatform secondFakes;
    auto second = CompositionRoot::create(secondFakes.platform, m_folder.path(), {},
                                          std::make_unique<FakeTrayIcon>(), relayFolder());
    ASSERT_TRUE(second);
    QDir::setCurrent(elsewhere);
    EXPECT_TRUE(second->start({QStringLiteral("film copy.rql")}));
    QDir::setCurrent(m_folder.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->hasEnded(); }, 5000));
    second.reset();
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_root->releaseForms().size() == 2; }, 5000));
    ReleaseForm& relayed = *m_root->releaseForms().back();
    EXPECT_NE(&relayed, &opened) << "a form of its own";
    EXPECT_EQ(relayed.sectionName(), "Фильмы");
    EXPECT_EQ(QFileInfo(relayed.releaseFilePath()).canonicalFilePath(),
              QFileInfo(QDir(elsewhere).filePath(QStringLiteral("film copy.rql"))).canonicalFilePath());
    EXPECT_EQ(valuesOf(relayed), saved);
    EXPECT_EQ(valuesOf(opened), saved);
    EXPECT_FALSE(m_root->hasEnded());
    EXPECT_TRUE(m_fakes.messageBoxes.shown.empty());
}

// A release file named on the command line of the first start opens in a form as the program starts.
TEST_F(RoadsTest, ReleaseNamedOnTheCommandLineOpensAtStart) {
    const QString release = path(QStringLiteral("game.rql"));
    ASSERT_TRUE(
        writeRelease(pathFromUtf8(release.toStdString()), "Игры", {{"title", "Ведьмак"}, {"year", "2007"}}));
    // Started from another folder, as a desktop shell may start it.
    const QString elsewhere = path(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    QDir::setCurrent(elsewhere);
    build();
    ASSERT_TRUE(m_root->start({release}));
    ASSERT_EQ(m_root->releaseForms().size(), 1u);
    ReleaseForm& form = *m_root->releaseForms().back();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.sectionName(), "Игры");
    ASSERT_GT(form.fieldCount(), 2);
    EXPECT_EQ(field(form, "title")->value(), QStringLiteral("Ведьмак"));
    EXPECT_EQ(field(form, "year")->value(), QStringLiteral("2007"));
    EXPECT_GT(form.templateList()->count(), 0);
    // The rest of the start-up still ran.
    EXPECT_TRUE(window().isVisible());
    EXPECT_GT(m_root->sectionChooser().sectionList()->count(), 0);
    EXPECT_EQ(QDir::currentPath(), QDir(m_folder.path()).canonicalPath());
}

// "выйти": No changes nothing; Yes closes the windows, saves the automatic log-in switch and ends.
TEST_F(RoadsTest, CloseSequenceSavesAutoconnectAndEnds) {
    ASSERT_TRUE(ini::writeString(configFile(), "net", "username", "member"));
    ASSERT_TRUE(ini::writeString(configFile(), "general", "update_time", "30000"));
    ASSERT_TRUE(ini::writeString(configFile(), "general", "autoconnect", "0"));
    build();
    start();

    // The member ticks the automatic log-in and has the chat window and a release form open.
    LoginWindow& login = m_root->loginWindow();
    EXPECT_FALSE(login.autoLogInBox()->isChecked());
    click(login.autoLogInBox());
    EXPECT_TRUE(login.autoLogInBox()->isChecked());
    window().enableService();
    click(window().statusPanel()->serviceButton());
    EXPECT_TRUE(m_root->chatWindow().isVisible());
    ASSERT_FALSE(m_fakes.htmlViews.made.empty());
    FakeHtmlView* chatView = m_fakes.htmlViews.made.back(); // the chat's, built when it first opens
    EXPECT_NE(chatView, &m_root->previewWindow().view());
    EXPECT_TRUE(chatView->lastPage().contains(QStringLiteral("временно отключен")))
        << chatView->lastPage().toStdString();
    ReleaseForm& form = createForm(QStringLiteral("Игры"));
    EXPECT_TRUE(form.isVisible());

    m_fakes.messageBoxes.setNextAnswer(false);
    click(window().statusPanel()->exitButton());
    ASSERT_EQ(m_fakes.messageBoxes.shown.size(), 1u);
    EXPECT_EQ(m_fakes.messageBoxes.shown[0].text, QStringLiteral("Выйти?"));
    EXPECT_EQ(m_fakes.messageBoxes.shown[0].caption, QStringLiteral("relquill"));
    EXPECT_TRUE(m_fakes.messageBoxes.shown[0].question);
    EXPECT_FALSE(m_root->hasEnded());
    EXPECT_EQ(m_endHandlerRuns, 0);
    EXPECT_EQ(configValue("general", "autoconnect"), "0") << "saved only as the program ends";
    EXPECT_TRUE(m_root->chatWindow().isVisible());
    EXPECT_TRUE(window().newMessageTimer()->isActive());

    m_fakes.messageBoxes.setNextAnswer(true);
    click(window().statusPanel()->exitButton());
    EXPECT_TRUE(m_root->hasEnded());
    EXPECT_EQ(m_endHandlerRuns, 1);
    EXPECT_EQ(configValue("general", "autoconnect"), "1");
    EXPECT_EQ(configValue("general", "update_time"), "30000");
    EXPECT_EQ(configValue("net", "username"), "member");
    EXPECT_FALSE(m_root->chatWindow().isVisible());
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(window().indicatorTimer()->isActive());
    EXPECT_FALSE(window().newMessageTimer()->isActive());
    EXPECT_FALSE(window().pollTimer()->isActive());

    // The program ends once.
    m_fakes.messageBoxes.setNextAnswer(true);
    window().askToExit();
    EXPECT_EQ(m_endHandlerRuns, 1);
}

} // namespace
} // namespace relquill::test
