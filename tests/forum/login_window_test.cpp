#include "forum/login_window.h"
#include "support/test_files.h"

#include "core/file_io.h"
#include "core/ini_file.h"
#include "core/named_values.h"
#include "forum/forum_session.h"
#include "shell/settings_store.h"
#include "support/fake_platform.h"
#include "support/test_forum/test_forum.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace relquill {
namespace {

using test::FakeSecretStore;

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// A login window over a real config.ini in a temporary folder and a fake secret store, its settings
// wired to the store as the composition root wires them.
class LoginWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QObject::connect(&window, &LoginWindow::settingsChanged, &window,
                         [this] { settings.save(SettingsGroup::D); });
    }
    void writeConfig(const QByteArray& content) {
        QFile file(configPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray config() const {
        QFile file(configPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void start() {
        settings.loadAtStartUp();
        window.fillFromSettings();
    }

    QTemporaryDir dir;
    QString configPath = dir.filePath(QStringLiteral("config.ini"));
    FakeSecretStore secrets;
    NamedValues values;
    SettingsStore settings{values, secrets, configPath};
    LoginWindow window{values};
};

TEST_F(LoginWindowTest, LooksAsDesigned) {
    EXPECT_EQ(window.windowTitle(), u("вход"));
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(window.size(), QSize(171, 134)) << "177 x 156 with a tool-window frame";
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(0xA6, 0xCA, 0xF0));
    EXPECT_EQ(window.passwordField()->echoMode(), QLineEdit::Password);

    struct Control {
        QWidget* widget;
        QRect geometry;
        QString hint;
    };
    const Control controls[] = {
        {window.userNameField(), {10, 10, 150, 20}, u("логин от форума")},
        {window.passwordField(), {10, 35, 150, 20}, u("пароль от форума")},
        {window.saveBox(), {30, 60, 115, 20}, u("сохранить имя пользователя и пароль")},
        {window.autoLogInBox(), {30, 80, 100, 20}, u("автоматически подключаться при запуске программы")},
        {window.logInButton(), {55, 105, 70, 20}, QString()},
    };
    for (const Control& c : controls) {
        EXPECT_EQ(c.widget->geometry(), c.geometry) << c.widget->metaObject()->className();
        EXPECT_EQ(c.widget->toolTip(), c.hint);
    }
    EXPECT_EQ(window.saveBox()->text(), u("сохранить пароль"));
    EXPECT_EQ(window.autoLogInBox()->text(), u("автозаход"));
    window.show(); // the captions are fitted when the window first shows
    for (const QCheckBox* box : {window.saveBox(), window.autoLogInBox()}) {
        const int indicator = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box);
        EXPECT_LE(QFontMetrics(box->font()).horizontalAdvance(box->text()), box->width() - indicator)
            << "not cut off in a wider fallback font";
    }
    EXPECT_EQ(window.logInButton()->text(), u("войти"));
    EXPECT_FALSE(window.saveBox()->isChecked());
    EXPECT_FALSE(window.autoLogInBox()->isChecked());
}

TEST_F(LoginWindowTest, TabWalksInReadingOrder) {
    start();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QWidget* order[] = {window.userNameField(), window.passwordField(), window.saveBox(),
                              window.autoLogInBox(),  window.logInButton(),   window.userNameField()};
    ASSERT_EQ(QApplication::focusWidget(), order[0]);
    for (std::size_t i = 1; i < std::size(order); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[i]) << "step " << i;
    }
}

TEST_F(LoginWindowTest, OpensWithTheKeyboardInTheFirstBoxToFill) {
    struct Case {
        QByteArray config;
        bool nameBox; // else the password box
    };
    const Case cases[] = {
        {{}, true},
        {"[net]\r\nusername=bob\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config.constData());
        QTemporaryDir caseDir;
        const QString path = caseDir.filePath(QStringLiteral("config.ini"));
        if (!c.config.isEmpty()) {
            ASSERT_FALSE(test::writeTestFile(path, c.config).isEmpty());
        }
        FakeSecretStore caseSecrets;
        NamedValues caseValues;
        SettingsStore caseSettings(caseValues, caseSecrets, path);
        LoginWindow caseWindow(caseValues);
        caseSettings.loadAtStartUp();
        caseWindow.fillFromSettings();

        QWidget other; // the window the member was in, with the keyboard
        QLineEdit* otherBox = new QLineEdit(&other);
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        ASSERT_EQ(QApplication::focusWidget(), otherBox);

        caseWindow.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&caseWindow));
        EXPECT_EQ(QApplication::focusWidget(),
                  c.nameBox ? caseWindow.userNameField() : caseWindow.passwordField());

        // Shown again after a close, from the other window: the same.
        caseWindow.hide();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        caseWindow.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&caseWindow));
        EXPECT_EQ(QApplication::focusWidget(),
                  c.nameBox ? caseWindow.userNameField() : caseWindow.passwordField());

        // Asked for while open behind the other window: it comes forward with the keyboard.
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        caseWindow.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&caseWindow));
    }
}

TEST_F(LoginWindowTest, FillsOnceFromTheLoadedSettings) {
    struct Case {
        QByteArray config;
        bool secretStored;
        QString user;
        QString password;
        bool save;
        bool autoLogIn;
        Value autoconnect;
    };
    const Case cases[] = {
        {{}, false, {}, {}, false, false, Value("")},
        {"[net]\r\nusername=bob\r\npassword=\r\n[general]\r\nautoconnect=1\r\n", true, "bob", "pw", true,
         true, Value(1)},
        {"[net]\r\nusername=bob\r\n[general]\r\nautoconnect=0\r\n",
         false,
         "bob",
         {},
         true,
         false,
         Value("0")},
        {"[general]\r\nautoconnect=\r\n", false, {}, {}, false, false, Value("")},
        {"[net]\r\nusername=\r\n[general]\r\nautoconnect=7\r\n", false, {}, {}, false, true, Value(1)},
    };
    for (const Case& c : cases) {
        QTemporaryDir caseDir;
        const QString path = caseDir.filePath(QStringLiteral("config.ini"));
        if (!c.config.isEmpty()) {
            ASSERT_FALSE(test::writeTestFile(path, c.config).isEmpty());
        }
        FakeSecretStore caseSecrets;
        if (c.secretStored)
            caseSecrets.passwords.insert(QStringLiteral("bob"), QStringLiteral("pw"));
        NamedValues caseValues;
        SettingsStore caseSettings(caseValues, caseSecrets, path);
        LoginWindow caseWindow(caseValues);
        caseSettings.loadAtStartUp();
        caseWindow.fillFromSettings();
        EXPECT_EQ(caseWindow.userName(), c.user) << c.config.constData();
        EXPECT_EQ(caseWindow.password(), c.password) << c.config.constData();
        EXPECT_EQ(caseWindow.saveBox()->isChecked(), c.save) << c.config.constData();
        EXPECT_EQ(caseWindow.autoLogInBox()->isChecked(), c.autoLogIn) << c.config.constData();
        EXPECT_EQ(caseValues.get("autoconnect"), c.autoconnect) << c.config.constData();
        EXPECT_FALSE(caseWindow.isVisible());

        // Later changes of the settings are not taken over.
        caseValues.set("username", "other");
        caseWindow.fillFromSettings();
        EXPECT_EQ(caseWindow.userName(), c.user);
    }
}

TEST_F(LoginWindowTest, PressWithSaveTickedStoresUserNameInTheFileAndPasswordInTheSecretStore) {
    start();
    window.show();
    ASSERT_TRUE(window.isVisible());
    QTest::keyClicks(window.userNameField(), QStringLiteral("bob"));
    QTest::keyClicks(window.passwordField(), QStringLiteral("pa55word"));
    QTest::mouseClick(window.saveBox(), Qt::LeftButton);
    ASSERT_TRUE(window.saveBox()->isChecked());

    bool savedBeforeSignal = true;
    QObject::connect(&window, &LoginWindow::logInRequested,
                     [&] { savedBeforeSignal = !secrets.passwords.isEmpty() || QFile::exists(configPath); });
    QSignalSpy requested(&window, &LoginWindow::logInRequested);
    QTest::mouseClick(window.logInButton(), Qt::LeftButton);

    EXPECT_EQ(requested.count(), 1);
    EXPECT_FALSE(savedBeforeSignal); // the log-in starts before anything is saved
    EXPECT_FALSE(window.isVisible());
    // Saved once the forum has taken them, not before.
    EXPECT_TRUE(secrets.passwords.isEmpty());
    EXPECT_FALSE(QFile::exists(configPath));
    window.logInSucceeded();
    EXPECT_EQ(secrets.passwords.value(QStringLiteral("bob")), QStringLiteral("pa55word"));
    const QByteArray file = config();
    EXPECT_TRUE(file.contains("username=bob")) << file.constData();
    EXPECT_TRUE(file.contains("password=\r\n") || file.endsWith("password=")) << file.constData();
    EXPECT_FALSE(file.contains("pa55word"));
    EXPECT_EQ(values.text("username"), "bob");
    // Handed over, the password leaves the box; the log-in still reads it, and a second press too.
    EXPECT_EQ(window.passwordField()->text(), QString());
    EXPECT_EQ(window.password(), QStringLiteral("pa55word"));
    window.logInNow();
    window.logInSucceeded();
    EXPECT_EQ(window.password(), QStringLiteral("pa55word"));
    EXPECT_EQ(secrets.passwords.value(QStringLiteral("bob")), QStringLiteral("pa55word"));
    // A password typed anew counts from then on.
    QTest::keyClicks(window.passwordField(), QStringLiteral("n3w"));
    EXPECT_EQ(window.password(), QStringLiteral("n3w"));
    window.logInNow();
    window.logInSucceeded();
    EXPECT_EQ(window.passwordField()->text(), QString());
    EXPECT_EQ(secrets.passwords.value(QStringLiteral("bob")), QStringLiteral("n3w"));
}

// A log-in window of its own for one case of a table, with its own config file and secret store;
// `savedAtStart` gives it bob's password as saved before the start, else bob's typed and handed over by
// a press whose log-in worked (saved only when `saveTyped`).
struct LoginCase {
    LoginCase(bool savedAtStart, bool saveTyped)
        : path(folder.filePath(QStringLiteral("config.ini")))
        , settings(values, secrets, path)
        , window(values) {
        QObject::connect(&window, &LoginWindow::settingsChanged, &window,
                         [this] { settings.save(SettingsGroup::D); });
        if (savedAtStart) {
            EXPECT_FALSE(test::writeTestFile(path, "[net]\r\nusername=bob\r\n").isEmpty());
            secrets.passwords.insert(QStringLiteral("bob"), QStringLiteral("pw"));
        }
        settings.loadAtStartUp();
        window.fillFromSettings();
        if (!savedAtStart) {
            if (saveTyped)
                window.saveBox()->setChecked(true);
            QTest::keyClicks(window.userNameField(), QStringLiteral("bob"));
            QTest::keyClicks(window.passwordField(), QStringLiteral("pw"));
            window.logInNow();
            window.logInSucceeded();
        }
    }
    QTemporaryDir folder;
    QString path;
    FakeSecretStore secrets;
    NamedValues values;
    SettingsStore settings;
    LoginWindow window;
};

// A kept password belongs to the name it came with: a saved one and one handed over by a press alike.
// The box says one is there; another name typed in the field goes out, and is saved, without it.
TEST_F(LoginWindowTest, AKeptPasswordCountsOnlyForItsOwnUserName) {
    struct Case {
        const char* how;
        bool saved; // from the secret store at start, else typed and handed over by a press
    };
    for (const Case c : {Case{"saved", true}, Case{"typed", false}}) {
        SCOPED_TRACE(c.how);
        LoginCase rig(c.saved, true);
        LoginWindow& caseWindow = rig.window;
        FakeSecretStore& caseSecrets = rig.secrets;
        NamedValues& caseValues = rig.values;
        EXPECT_EQ(caseWindow.passwordField()->text(), QString());
        EXPECT_EQ(caseWindow.passwordField()->placeholderText(), LoginWindow::savedPasswordHint());
        EXPECT_EQ(caseWindow.password(), QStringLiteral("pw"));

        // Another member's name: no password goes out for it, none is saved under it.
        caseWindow.userNameField()->selectAll();
        QTest::keyClicks(caseWindow.userNameField(), QStringLiteral("alice"));
        EXPECT_EQ(caseWindow.password(), QString());
        EXPECT_EQ(caseWindow.passwordField()->placeholderText(), LoginWindow::passwordHint());
        caseWindow.logInNow();
        caseWindow.logInSucceeded();
        EXPECT_FALSE(caseSecrets.passwords.contains(QStringLiteral("alice")));
        EXPECT_EQ(caseValues.text("password"), "");
        // Typing the first name again does not bring the password back.
        caseWindow.userNameField()->selectAll();
        QTest::keyClicks(caseWindow.userNameField(), QStringLiteral("bob"));
        EXPECT_EQ(caseWindow.password(), QString());
    }
}

TEST_F(LoginWindowTest, PressWithSaveUntickedClearsTheStoredCredentialsButKeepsTheFields) {
    writeConfig("[net]\r\nusername=bob\r\npassword=\r\n");
    secrets.passwords.insert(QStringLiteral("bob"), QStringLiteral("pw"));
    start();
    ASSERT_TRUE(window.saveBox()->isChecked());
    window.saveBox()->setChecked(false);
    QSignalSpy requested(&window, &LoginWindow::logInRequested);
    window.logInNow(); // the automatic log-in: the window was never shown
    EXPECT_EQ(requested.count(), 1);
    window.logInSucceeded();
    EXPECT_TRUE(secrets.passwords.isEmpty());
    const QByteArray file = config();
    EXPECT_TRUE(file.contains("username=\r\n")) << file.constData();
    EXPECT_TRUE(file.contains("password=")) << file.constData();
    EXPECT_EQ(window.userName(), QStringLiteral("bob"));
    EXPECT_EQ(window.password(), QStringLiteral("pw"));
    EXPECT_EQ(values.text("username"), "");
    EXPECT_EQ(values.text("password"), "");
}

// bob's password "pw" saved, then a press against the test forum, which takes bob with `forumPassword`
// (or with no forum there at all): "сохранить пароль" is carried out only when the forum took the log-in.
TEST_F(LoginWindowTest, ALogInSavesOnlyWhatTheForumTook) {
    struct Case {
        const char* what;
        const char* typed;
        bool save;
        std::optional<QString> forumPassword; // nothing: no forum answers
        bool succeeds;
        const char* stored;    // bob's password in the secret store afterwards ("" for none)
        const char* keptAfter; // what a next press with the box left empty sends
    };
    const Case cases[] = {
        {"a mistyped password leaves the saved one", "wrong", true, u("pw"), false, "pw", "pw"},
        {"a new password the forum took replaces it", "n3w", true, u("n3w"), true, "n3w", "n3w"},
        {"a forum that does not answer saves nothing", "n3w", true, std::nullopt, false, "pw", "pw"},
        {"unticked, a failed log-in clears nothing", "wrong", false, u("pw"), false, "pw", "pw"},
        {"unticked, a log-in that worked clears the saved one", "n3w", false, u("n3w"), true, "", "n3w"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestForum forum;
        ASSERT_TRUE(forum.listen());
        forum.setCredentials(QStringLiteral("bob"), c.forumPassword.value_or(QString()));
        QTcpServer closed; // a port where nothing listens
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        const quint16 port = c.forumPassword ? forum.port() : closed.serverPort();
        closed.close();
        LoginCase rig(true, true);
        test::FakeMessageBoxes boxes;
        ForumSession session(rig.values, boxes, rig.window);
        rig.values.set("host", "127.0.0.1"); // after the session, which sets the built-in forum
        rig.values.set("port", port);
        rig.values.set("https", "0");
        QObject::connect(&rig.window, &LoginWindow::logInRequested, &session, &ForumSession::logIn);
        QObject::connect(&session, &ForumSession::logInSucceeded, &rig.window, &LoginWindow::logInSucceeded);
        QObject::connect(&session, &ForumSession::logInFailed, &rig.window, &LoginWindow::logInFailed);
        QSignalSpy succeeded(&session, &ForumSession::logInSucceeded);
        QSignalSpy failed(&session, &ForumSession::logInFailed);
        QSignalSpy settingsChanged(&rig.window, &LoginWindow::settingsChanged);

        rig.window.saveBox()->setChecked(c.save);
        QTest::keyClicks(rig.window.passwordField(), QString::fromUtf8(c.typed));
        rig.window.logInNow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return succeeded.count() + failed.count() > 0; }, 8000));
        EXPECT_EQ(succeeded.count(), c.succeeds ? 1 : 0);
        EXPECT_EQ(failed.count(), c.succeeds ? 0 : 1);
        EXPECT_EQ(boxes.shown.size(), c.succeeds ? 0U : 1U);
        EXPECT_EQ(settingsChanged.count(), c.succeeds ? 1 : 0);

        EXPECT_EQ(rig.secrets.passwords.value(QStringLiteral("bob")), QString::fromUtf8(c.stored));
        ini::forget(pathFromUtf8(rig.path.toStdString()));
        EXPECT_EQ(ini::readString(pathFromUtf8(rig.path.toStdString()), "net", "username"),
                  c.succeeds && !c.save ? "" : "bob");
        EXPECT_EQ(rig.window.password(), QString::fromUtf8(c.keptAfter));
    }
}

// Empty boxes say what goes where; the password box says when a password is kept instead.
TEST_F(LoginWindowTest, EmptyBoxesSayWhatGoesWhere) {
    start();
    EXPECT_EQ(window.userNameField()->placeholderText(), u("имя на форуме"));
    EXPECT_EQ(window.passwordField()->placeholderText(), u("пароль"));
    QTest::keyClicks(window.userNameField(), QStringLiteral("bob"));
    QTest::keyClicks(window.passwordField(), QStringLiteral("pw"));
    window.logInNow();
    EXPECT_EQ(window.passwordField()->placeholderText(), LoginWindow::savedPasswordHint());
}

// "выйти из аккаунта" keeps a saved password for the next log-in, unless the member has unticked
// "сохранить пароль"; a password kept for this run only goes.
TEST_F(LoginWindowTest, LogOutKeepsTheSavedPasswordUnlessSavingWasUnticked) {
    struct Case {
        const char* how;
        bool savedAtStart; // else typed with "сохранить пароль" unticked and handed over by a press
        bool untickBeforeLogOut;
        bool kept;
    };
    const Case cases[] = {
        {"saved and still ticked", true, false, true},
        {"saved, then unticked", true, true, false},
        {"for this run only", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        LoginCase rig(c.savedAtStart, false);
        LoginWindow& caseWindow = rig.window;
        FakeSecretStore& caseSecrets = rig.secrets;
        const QString& path = rig.path;
        ASSERT_EQ(caseWindow.password(), QStringLiteral("pw"));
        if (c.untickBeforeLogOut)
            caseWindow.saveBox()->setChecked(false);

        caseWindow.loggedOut();
        EXPECT_EQ(caseWindow.userName(), QStringLiteral("bob"));
        EXPECT_EQ(caseWindow.password(), c.kept ? QStringLiteral("pw") : QString());
        EXPECT_EQ(caseWindow.passwordField()->placeholderText(),
                  c.kept ? LoginWindow::savedPasswordHint() : LoginWindow::passwordHint());
        EXPECT_EQ(caseSecrets.passwords.value(QStringLiteral("bob")),
                  c.kept ? QStringLiteral("pw") : QString());
        ini::forget(pathFromUtf8(path.toStdString()));
        EXPECT_EQ(ini::readString(pathFromUtf8(path.toStdString()), "net", "username"), c.kept ? "bob" : "");
    }
}

TEST_F(LoginWindowTest, TheAutomaticLogInBoxSetsAutoconnectAtOnce) {
    start();
    EXPECT_EQ(values.text("autoconnect"), "");
    QTest::mouseClick(window.autoLogInBox(), Qt::LeftButton);
    EXPECT_EQ(values.number("autoconnect"), 1);
    QTest::mouseClick(window.autoLogInBox(), Qt::LeftButton);
    EXPECT_EQ(values.text("autoconnect"), "0");
    EXPECT_TRUE(config().isEmpty()); // stored only when the program ends

    // Return on the focused box logs in, as anywhere in the window, and leaves the box as it is.
    window.show();
    QApplication::setActiveWindow(&window);
    QSignalSpy loggingIn(window.logInButton(), &QPushButton::clicked);
    window.autoLogInBox()->setFocus();
    QTest::keyClick(window.autoLogInBox(), Qt::Key_Return);
    EXPECT_FALSE(window.autoLogInBox()->isChecked());
    EXPECT_EQ(values.text("autoconnect"), "0");
    EXPECT_EQ(loggingIn.count(), 1);
}

TEST_F(LoginWindowTest, ClosingOnlyHidesAndShowingAgainKeepsTheTexts) {
    start();
    window.show();
    QTest::keyClicks(window.userNameField(), QStringLiteral("bob"));
    window.close();
    EXPECT_FALSE(window.isVisible());
    window.show();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.userName(), QStringLiteral("bob"));
}

} // namespace
} // namespace relquill
