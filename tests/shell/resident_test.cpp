// What the program costs before it is needed: the web engine is loaded with the first page, the sound
// system with the first sound, the keyring with the first call on the secret store, and a secret store
// that is slow or silent never holds the main window up. Each test reads what its process has mapped,
// so each needs a process of its own, as ctest gives it: run by hand, filter one test at a time.
#include "core/cp1251.h"
#include "core/file_io.h"
#include "core/ini_file.h"
#include "forum/login_window.h"
#include "generator/section_chooser.h"
#include "media/mediainfo_reader.h"
#include "monitor/availability_monitor.h"
#include "platform/module_html_view.h"
#include "platform/module_secret_store.h"
#include "platform/qt_sound_player.h"
#include "post/preview_window.h"
#include "shell/composition_root.h"
#include "shell/main_window.h"
#include "shell/settings_store.h"
#include "support/broken_modules.h"
#include "support/fake_platform.h"
#include "support/fake_tray_icon.h"
#include "support/logged_warnings.h"
#include "support/private_secret_bus.h"
#include "support/test_files.h"
#include "torrent/module_torrent_maker.h"
#include "torrent/piece_size.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

namespace relquill {
namespace {

// True when this process has mapped a library whose file name holds `name`.
bool mapped(const QByteArray& name) {
    // The kernel lists each mapping here with the full path of its file. The search covers the
    // whole text, so a folder name matches as well: "imageformats/" finds any plugin from that
    // folder.
    QFile maps(QStringLiteral("/proc/self/maps"));
    EXPECT_TRUE(maps.open(QIODevice::ReadOnly));
    return maps.readAll().contains(name);
}

// The program on fakes, but with the secret store, HTML views and (when given) sound player given.
class Program {
public:
    // Without a sound player the fake one is used, so a test that passes its own pointer leaves
    // fakes.sound out of play. The stores, factories and player are the caller's and are declared
    // before the Program in each test, so that they outlive it.
    Program(SecretStore& secrets, HtmlViewFactory& views, SoundPlayer* sound = nullptr)
        : m_platform{fakes.messageBoxes,           fakes.shell,  fakes.clipboard, fakes.fileDialogs, secrets,
                     sound ? *sound : fakes.sound, fakes.pinger, views,           fakes.notifier} {}
    // Call it before start(), so that the setting is in config.ini when the program starts. A
    // failed ASSERT_TRUE leaves only this helper: the test is marked as failed but goes on.
    void writeSetting(const char* section, const char* key, const char* value) {
        ASSERT_TRUE(
            ini::writeString(pathFromUtf8(folder.filePath("config.ini").toStdString()), section, key, value));
    }
    // The reference stays valid as long as this Program does. A second call would replace the root
    // and leave earlier references dangling. The relay folder lies in the temporary folder, so
    // each Program has a channel of its own and cannot hand over to another running one.
    CompositionRoot& start() {
        m_root =
            CompositionRoot::create(m_platform, folder.path(), {}, std::make_unique<test::FakeTrayIcon>(true),
                                    folder.filePath("relay"));
        EXPECT_TRUE(m_root->start({}));
        return *m_root;
    }

    // The order of the members matters. m_platform is built from the fakes, so they have to be
    // initialised before it. Members are destroyed in reverse, so m_root goes first, while the
    // platform, the fakes and the folder it was created with still exist.
    QTemporaryDir folder;
    test::FakePlatform fakes;

private:
    Platform m_platform;
    std::unique_ptr<CompositionRoot> m_root;
};

TEST(LazyWebEngine, NoWebEngineIsMappedUntilAPageIsShown) {
    // The trailing dots keep the names exact: "libQt6Quick." matches libQt6Quick.so.6 but not
    // libQt6QuickWidgets.so.6.
    const QByteArrayList engine{"libQt6WebEngineCore", "libQt6Quick.", "libQt6Qml."};
    // A baseline for the checks below. A library that came with the test binary would be mapped
    // whatever the program does, so the test stops here rather than blame the program.
    for (const QByteArray& library : engine)
        ASSERT_FALSE(mapped(library)) << library.toStdString() << " is linked into the test itself";

    test::FakeSecretStore secrets;
    test::FakeMessageBoxes boxes;
    test::FakeShellOpener shell;
    ModuleHtmlViewFactory views(boxes, shell, {QStringLiteral(RELQUILL_WEBENGINE_MODULE)});
    Program program(secrets, views);
    CompositionRoot& root = program.start();
    EXPECT_TRUE(root.mainWindow().isVisible());
    for (const QByteArray& library : engine)
        EXPECT_FALSE(mapped(library)) << library.toStdString() << " is mapped before any page is shown";

    emit root.mainWindow().serviceClicked(); // the chat window shows its log
    // Nothing runs the event loop between the signal and these checks, so the module has to be
    // loaded within the slot itself.
    EXPECT_TRUE(mapped("libQt6WebEngineCore"));
    EXPECT_TRUE(mapped("relquill-webengine"));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(LazyWebEngine, WithoutItsModuleThePreviewSaysWhyAndTheRestWorksOn) {
    // Declared outside the loop because the broken installations live in it and every round uses
    // one of them.
    QTemporaryDir elsewhere;
    for (const QStringList& moduleFiles :
         test::brokenModuleInstallations(elsewhere, ModuleOf<HtmlViewModule>::fileName())) {
        SCOPED_TRACE(moduleFiles.first().toStdString());
        test::FakeSecretStore secrets;
        test::FakeMessageBoxes boxes;
        test::FakeShellOpener shell;
        ModuleHtmlViewFactory views(boxes, shell, moduleFiles);
        Program program(secrets, views);
        CompositionRoot& root = program.start();

        emit root.mainWindow().serviceClicked();
        // An ASSERT, since the lines below read the first element. The chat's view accounts for
        // this one message, which is the base for the counts that follow.
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("Просмотр страниц недоступен")));
        // A line break means that the text goes on after the headline, which is where the reason
        // stands.
        EXPECT_GT(boxes.shown[0].text.count(QLatin1Char('\n')), 0) << "and why";

        root.previewWindow().show(QStringLiteral("[b]x[/b]"));
        EXPECT_EQ(boxes.shown.size(), 2u); // the preview's own view tells it too, once
        // The count goes from 1 to 2 with the preview's first page and has to stay at 2 with the
        // second: a view reports its missing module once, not at every page.
        root.previewWindow().show(QStringLiteral("[b]y[/b]"));
        EXPECT_EQ(boxes.shown.size(), 2u);
        EXPECT_TRUE(root.previewWindow().isVisible());
        EXPECT_TRUE(root.mainWindow().isVisible());
    }
}

// A section for Release forms to open, in windows-1251 as members write them.
void writeFilmSection(const QTemporaryDir& folder) {
    // The section's Dir value names its folder under release, so "films" in conf.ini leads to
    // release/films/null.ini. That file gives the section a single field, title. Call this before
    // the program starts.
    ASSERT_TRUE(QDir(folder.path()).mkpath("release/films"));
    // The literal is UTF-8 like this source, so it is converted before it is written. Unconverted,
    // the section name would not read back as the one the tests ask for.
    test::writeTestFile(folder.filePath("release/conf.ini"),
                        QByteArray::fromStdString(utf8ToCp1251("[Фильмы]\r\nDir=films\r\n")));
    test::writeTestFile(folder.filePath("release/films/null.ini"),
                        QByteArray::fromStdString(utf8ToCp1251("[title]\r\nName=Название\r\nType=word\r\n")));
}

TEST(LazyWebEngine, AnOpenReleaseFormGetsThePreviewReadyAndNoFormLeavesItAlone) {
    test::FakeSecretStore secrets;
    test::FakeHtmlViewFactory views;
    Program program(secrets, views);
    writeFilmSection(program.folder);
    CompositionRoot& root = program.start();
    // The fake view counts the calls made on it. The cast gives null if the preview was built on
    // some other view, and the next line stops the test then.
    auto* preview = dynamic_cast<test::FakeHtmlView*>(&root.previewWindow().view());
    ASSERT_NE(preview, nullptr);
    // Gives the event loop time to run whatever the start-up has queued, so that a late
    // preparation would be counted too.
    QTest::qWait(50);
    EXPECT_EQ(preview->prepareCalls, 0) << "the idle program gets nothing ready";

    // Emitting the chooser's own signal takes the path of a member's request without working the
    // section list and its button.
    emit root.sectionChooser().createRequested(QStringLiteral("Фильмы"));
    ASSERT_EQ(root.releaseForms().size(), 1u);
    EXPECT_EQ(preview->prepareCalls, 1);
    EXPECT_EQ(preview->widgetCalls, 0) << "getting ready is the view's own business";
}

TEST(LazyWebEngine, AnOpenReleaseFormStartsTheEngineFromTheEventLoop) {
    const QByteArrayList engine{"libQt6WebEngineCore", "relquill-webengine"};
    // Looks the view up by its class name as text. Naming the type itself would need the web
    // engine's headers and library in this test, and the library would then be mapped from the
    // start.
    const auto engineViewExists = [] {
        const QWidgetList widgets = QApplication::allWidgets();
        return std::any_of(widgets.begin(), widgets.end(),
                           [](const QWidget* widget) { return widget->inherits("QWebEngineView"); });
    };
    test::FakeSecretStore secrets;
    test::FakeMessageBoxes boxes;
    test::FakeShellOpener shell;
    ModuleHtmlViewFactory views(boxes, shell, {QStringLiteral(RELQUILL_WEBENGINE_MODULE)});
    Program program(secrets, views);
    writeFilmSection(program.folder);
    CompositionRoot& root = program.start();
    QTest::qWait(1000); // well past the moment a form's preparation would start
    for (const QByteArray& library : engine)
        EXPECT_FALSE(mapped(library)) << library.toStdString() << " is mapped with no form open";

    emit root.sectionChooser().createRequested(QStringLiteral("Фильмы"));
    ASSERT_EQ(root.releaseForms().size(), 1u);
    // Read before the event loop runs again. Loading the engine inside the slot would delay the
    // form's first drawing, so at this point the library must still be absent.
    EXPECT_FALSE(mapped("libQt6WebEngineCore")) << "loaded while the form opens, not after it is drawn";
    // The library is mapped before a view can be built from it, so waiting for the mapping alone
    // could end too early. The wait ends when both conditions hold.
    EXPECT_TRUE(QTest::qWaitFor([&] { return mapped("libQt6WebEngineCore") && engineViewExists(); }, 60000));
    EXPECT_TRUE(boxes.shown.empty());

    // The first "просмотр" shows the page in place of its "загрузка…" note.
    PreviewWindow& preview = root.previewWindow();
    preview.show(QStringLiteral("[b]первый просмотр[/b]"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !preview.showsLoading(); }, 60000));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(LazySound, NoMultimediaIsMappedUntilTheFirstSound) {
    ASSERT_FALSE(mapped("libQt6Multimedia")) << "Qt Multimedia is linked into the test itself";

    test::FakeSecretStore secrets;
    test::FakeHtmlViewFactory views;
    QtSoundPlayer sound({QStringLiteral(RELQUILL_SOUND_MODULE)});
    Program program(secrets, views, &sound);
    // QFile::copy() does not create folders, so the target folder has to be there first.
    ASSERT_TRUE(QDir(program.folder.path()).mkpath("sounds"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(RELQUILL_DATA_DIR "/sounds/incoming.wav"),
                            program.folder.filePath("sounds/incoming.wav")));
    CompositionRoot& root = program.start();
    EXPECT_TRUE(root.mainWindow().isVisible());
    EXPECT_FALSE(mapped("libQt6Multimedia")) << "mapped before any sound";
    EXPECT_FALSE(mapped("relquill-sound"));

    // The fake notifier answers only when told to, so the test picks the moment of the first
    // sound. The module has to be mapped by the time this call returns.
    program.fakes.notifier.answerShown(); // a desktop notice of a new message was shown: its sound plays
    EXPECT_TRUE(mapped("relquill-sound"));
    EXPECT_TRUE(mapped("libQt6Multimedia"));
    QTest::qWait(100); // whatever the sound loads in the background finishes without harm
}

// The program's secret store, counting the calls the program makes on it.
class CountedSecretStore : public SecretStore {
public:
    explicit CountedSecretStore(SecretStore& store)
        : m_store(store) {}
    void readPassword(const QString& user, ReadDone done) override {
        // Counted before the call is passed on, so the count is already right if the store answers
        // at once and the callback looks at it.
        ++calls;
        m_store.readPassword(user, std::move(done));
    }
    void writePassword(const QString& user, const QString& password, Done done) override {
        ++calls;
        m_store.writePassword(user, password, std::move(done));
    }
    void removePassword(const QString& user, Done done) override {
        ++calls;
        m_store.removePassword(user, std::move(done));
    }
    int calls = 0;

private:
    // Not owned: the wrapped store has to outlive this object, so the test declares it first.
    SecretStore& m_store;
};

TEST(LazyKeychain, NoKeyringLibraryIsMappedUntilTheSecretStoreIsCalled) {
    // QtKeychain and the program's module come with the first call; libsecret and GIO are loaded by
    // QtKeychain itself when it finds a Secret Service, so never before that call either.
    const QByteArrayList loaded{"libqt6keychain", "relquill-keychain"};
    // The longer list serves only the checks for absence. Whether libsecret and GIO arrive later
    // depends on the machine having a Secret Service, so after the call only the names in `loaded`
    // are required.
    const QByteArrayList keyring = loaded + QByteArrayList{"libsecret", "libgio-2"};

    // A program without a user name has no password to read; the first call on the store (the member's
    // saving of a password, say) loads the keyring.
    ModuleSecretStore store({QStringLiteral(RELQUILL_KEYCHAIN_MODULE)}, nullptr,
                            QStringLiteral("relquill-test"), 2000);
    // The store already exists here, so this also shows that constructing it loads nothing.
    for (const QByteArray& library : keyring)
        ASSERT_FALSE(mapped(library)) << library.toStdString() << " is mapped by a store nobody called yet";
    CountedSecretStore secrets(store);
    test::FakeHtmlViewFactory views;
    Program program(secrets, views);
    program.writeSetting("net", "username", "");
    CompositionRoot& root = program.start();
    EXPECT_TRUE(root.mainWindow().isVisible());
    EXPECT_EQ(secrets.calls, 0) << "the store was asked for the password of nobody";
    for (const QByteArray& library : keyring)
        EXPECT_FALSE(mapped(library)) << library.toStdString() << " is mapped before any call on the store";

    bool answered = false;
    // The call goes straight to the real store, past the counter. The random name makes a saved
    // password for it practically impossible, and the callback ignores the result: "not found" or
    // a failure counts as an answer, so the test does not need a working keyring.
    store.readPassword(QStringLiteral("nobody-") + QUuid::createUuid().toString(),
                       [&](std::optional<QString>) { answered = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 10000));
    for (const QByteArray& library : loaded)
        EXPECT_TRUE(mapped(library)) << library.toStdString() << " is not mapped after a call on the store";
}

TEST(LazyKeychain, AMembersPasswordIsLookedUpOnceTheWindowShows) {
    const QByteArrayList loaded{"libqt6keychain", "relquill-keychain"};
    ModuleSecretStore store({QStringLiteral(RELQUILL_KEYCHAIN_MODULE)}, nullptr,
                            QStringLiteral("relquill-test"), 2000);
    test::FakeHtmlViewFactory views;
    Program program(store, views);
    // Kept in a variable because writeSetting() takes a plain pointer: constData() is valid only
    // as long as the array it comes from.
    const QByteArray user = "nobody-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8();
    program.writeSetting("net", "username", user.constData());
    CompositionRoot& root = program.start();
    EXPECT_TRUE(root.mainWindow().isVisible());
    // start() has returned with the lookup still open, and the event loop has not been run by the
    // test yet. That is why the keyring may still be required to be absent below.
    EXPECT_TRUE(root.settings().passwordPending());
    for (const QByteArray& library : loaded)
        EXPECT_FALSE(mapped(library)) << library.toStdString() << " is mapped before the window shows";

    // Waits for the end of the lookup, not for a password: there is none for this random user.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !root.settings().passwordPending(); }, 10000));
    for (const QByteArray& library : loaded)
        EXPECT_TRUE(mapped(library)) << library.toStdString() << " is not mapped after the lookup";
}

TEST(LazyLibraries, AnIdleProgramMapsNoMediaInfoTlsOrImageLibraryAndTheFirstMediaFileLoadsMediaInfo) {
    // Nor the SVG library or an image format plugin: the icons are bitmaps drawn at build time.
    const QByteArrayList libraries{"libmediainfo", "libssl", "libQt6Svg", "imageformats/"};
    for (const QByteArray& library : libraries)
        ASSERT_FALSE(mapped(library)) << library.toStdString() << " is linked into the test itself";

    test::FakeSecretStore secrets;
    test::FakeHtmlViewFactory views;
    Program program(secrets, views);
    CompositionRoot& root = program.start();
    EXPECT_TRUE(root.mainWindow().isVisible());
    for (const QByteArray& library : libraries)
        EXPECT_FALSE(mapped(library)) << library.toStdString() << " is mapped before it is used";

    // Reads the file directly rather than through a window, as only the loading matters here. The
    // other libraries in the list are checked for absence alone.
    const MediaReading reading = readMedia(pathFromUtf8(RELQUILL_DATA_DIR "/sounds/incoming.wav"));
    EXPECT_EQ(reading.failure, MediaFailure::None);
    EXPECT_FALSE(reading.properties.audio.empty());
    EXPECT_TRUE(mapped("libmediainfo"));
}

// A torrent of one small file, made through `maker`.
MadeTorrent smallTorrent(ModuleTorrentMaker& maker, const QTemporaryDir& folder) {
    // The Cyrillic name takes a path outside ASCII through the conversion to UTF-8 and on into the
    // torrent content.
    const QString file = folder.filePath(QStringLiteral("релиз.txt"));
    test::writeFile(file, "relquill");
    const TorrentContent content = findTorrentContent(pathFromUtf8(file.toStdString()));
    TorrentOptions options;
    // The piece size follows from the content: the file written above holds 8 bytes, so 8 is the
    // total that the choice is made from.
    options.pieceSize = choosePieceSize(content.totalSize);
    return maker.make(content, options);
}

TEST(LazyTorrent, NoLibtorrentIsMappedUntilTheFirstTorrent) {
    const QByteArrayList loaded{"libtorrent-rasterbar", "relquill-torrent"};
    for (const QByteArray& library : loaded)
        ASSERT_FALSE(mapped(library)) << library.toStdString() << " is linked into the test itself";

    // The program is not given this maker. The test holds it beside the program, to show that
    // neither an idle program nor a maker that has made nothing loads the library.
    ModuleTorrentMaker maker({QStringLiteral(RELQUILL_TORRENT_MODULE)});
    test::FakeSecretStore secrets;
    test::FakeHtmlViewFactory views;
    Program program(secrets, views);
    CompositionRoot& root = program.start();
    EXPECT_TRUE(root.mainWindow().isVisible());
    for (const QByteArray& library : loaded)
        EXPECT_FALSE(mapped(library)) << library.toStdString() << " is mapped before any torrent";

    const MadeTorrent made = smallTorrent(maker, program.folder);
    EXPECT_TRUE(made.error.empty()) << torrentFailureText(made.error);
    // A torrent file is a bencoded dictionary, and those begin with the letter d. This is a cheap
    // sign that real content came back and not just an empty error.
    EXPECT_TRUE(made.bytes.starts_with("d")) << made.bytes;
    for (const QByteArray& library : loaded)
        EXPECT_TRUE(mapped(library)) << library.toStdString() << " is not mapped after a torrent";
}

TEST(LazyTorrent, WithoutItsModuleATorrentFailsSayingWhyAndTheLogSaysItOnce) {
    QTemporaryDir elsewhere;
    for (const QStringList& moduleFiles :
         test::brokenModuleInstallations(elsewhere, ModuleOf<TorrentModule>::fileName())) {
        SCOPED_TRACE(moduleFiles.first().toStdString());
        QStringList warnings;
        {
            // The log is caught before the maker exists, so a warning from its constructor would
            // count too. The texts are taken out before the block ends, as the catcher is gone
            // after it.
            test::LoggedWarnings logged;
            ModuleTorrentMaker maker(moduleFiles);
            // Two attempts with the same maker: each has to fail with the reason in its text,
            // while the log is to hold one warning for both.
            for (int i = 0; i < 2; ++i) {
                const MadeTorrent made = smallTorrent(maker, elsewhere);
                EXPECT_TRUE(made.bytes.empty());
                const std::string text = torrentFailureText(made.error);
                EXPECT_TRUE(text.starts_with("торренты недоступны: ")) << text;
            }
            warnings = logged.texts();
        }
        test::expectOneWarningWhy(warnings, QStringLiteral("no torrents"), moduleFiles,
                                  ModuleOf<TorrentModule>::fileName());
    }
}

// Answers later, when the test says so.
class SlowSecretStore : public test::FakeSecretStore {
public:
    void readPassword(const QString& user, ReadDone done) override {
        // The user name and the callback are captured by value, because the parameters are gone by
        // the time the call runs. `this` is captured as well, so the store has to be alive when
        // answer() is called.
        m_pending.push_back([this, user, done] { FakeSecretStore::readPassword(user, done); });
    }
    void answer() {
        // The list is emptied before the first call runs. A callback that asks for a password
        // again adds to the new list, which neither disturbs this loop nor gets answered in it;
        // that request waits for the next answer().
        for (auto& call : std::exchange(m_pending, {}))
            call();
    }
    // True from the first unanswered request until answer() takes the list, so it tells whether
    // something is still waiting and not whether the store was ever asked.
    bool asked() const { return !m_pending.empty(); }

private:
    std::vector<std::function<void()>> m_pending;
};

TEST(SlowSecretStore, TheWindowShowsFirstTheLogInTakesThePasswordWhenItArrives) {
    SlowSecretStore secrets;
    secrets.passwords.insert(QStringLiteral("member"), QStringLiteral("пароль"));
    test::FakeHtmlViewFactory views;
    Program program(secrets, views);
    program.writeSetting("net", "username", "member");
    program.writeSetting("general", "autoconnect", "1");
    CompositionRoot& root = program.start();

    EXPECT_TRUE(root.mainWindow().isVisible());
    // Without a pending request the rest would prove nothing: answer() would have no call to run
    // and the password would never arrive.
    ASSERT_TRUE(secrets.asked());
    EXPECT_TRUE(root.settings().passwordPending());
    EXPECT_EQ(root.loginWindow().passwordField()->text(), QString());
    QSignalSpy logIns(&root.loginWindow(), &LoginWindow::logInRequested);
    // Plays the forum host's answer by hand, so no network check is needed. Automatic log-in is
    // switched on and the host is there, which leaves the password as the only thing missing.
    emit root.availabilityMonitor().forumHostAnswered(QStringLiteral("127.0.0.1"));
    EXPECT_EQ(logIns.size(), 0) << "the automatic log-in went without its password";

    // Runs the held-back lookup inside this call, so the log-in has to follow from the password's
    // arrival without a turn of the event loop or a second answer from the host.
    secrets.answer();
    EXPECT_FALSE(root.settings().passwordPending());
    // The automatic log-in took it; the box itself is emptied once the password is handed over.
    EXPECT_EQ(logIns.size(), 1);
    EXPECT_EQ(root.loginWindow().password(), QStringLiteral("пароль"));
    EXPECT_EQ(root.values().text("password"), "пароль");
}

// A Secret Service that takes every call and never answers.
class SilentService : public QDBusVirtualObject {
public:
    explicit SilentService(const QDBusConnection&) {}
    // Returning true tells Qt D-Bus that the message is dealt with, so it sends no error reply.
    // With false the caller would get an error at once, and the test would no longer show a store
    // that has to give up by itself.
    bool handleMessage(const QDBusMessage&, const QDBusConnection&) override {
        ++calls;
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
    int calls = 0;
};

TEST(SlowSecretStore, TheWindowShowsBeforeAStoreThatNeverAnswersGivesUp) {
    // A session bus of this test's own, where a silent service owns the Secret Service's name.
    test::PrivateSecretBus bus(QStringLiteral("silent"));
    // The test needs a bus daemon to start its private bus, so it is skipped, not failed, on a
    // machine without one.
    if (!bus.started())
        GTEST_SKIP() << "no dbus-daemon";
    const SilentService* service = bus.serve<SilentService>();
    ASSERT_NE(service, nullptr);

    // The store's real module runs here against the silent service, unlike in the test above,
    // where a fake store holds the answer back.
    ModuleSecretStore secrets({QStringLiteral(RELQUILL_KEYCHAIN_MODULE)}, nullptr,
                              QStringLiteral("relquill-test"), 3000);
    test::FakeHtmlViewFactory views;
    Program program(secrets, views);
    program.writeSetting("net", "username", "member");
    CompositionRoot& root = program.start();

    EXPECT_TRUE(root.mainWindow().isVisible());
    EXPECT_TRUE(root.settings().passwordPending()) << "the store gave up before the window showed";
    // The limit is generous so that a slow machine does not fail the test. The wait ends as soon
    // as the lookup is over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !root.settings().passwordPending(); }, 60000))
        << "the store never gave up";
    // Shows that the lookup did reach the silent service. A store that failed for another reason
    // would also end the wait, and the test would then pass without having met the silence.
    EXPECT_GT(service->calls, 0) << "the store asked somebody else";
    // Giving up counts as having no password: the value and the field stay empty.
    EXPECT_EQ(root.values().text("password"), "");
    EXPECT_EQ(root.loginWindow().passwordField()->text(), QString());
}

} // namespace
} // namespace relquill
