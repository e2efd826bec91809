/*
 * Runs the settings store against a real file in a temporary directory and a fake secret store. A
 * test puts text in the file or values in memory, loads or saves a settings group, then compares
 * the in-memory values, the file's text and the stored secrets. Where a later run of the program
 * matters, a second store with fresh values is built over the same file and secrets, so whatever
 * it finds must have come from one of those two.
 */
#include "core/cp1251.h"
#include "core/file_io.h"
#include "core/named_values.h"
#include "shell/settings_store.h"
#include "support/fake_platform.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

using namespace relquill;

namespace {

// Member order matters: config is computed from dir, and store is built from the three members
// above it. Destruction runs in reverse, so the store goes before the values and secrets it was
// given.
struct SettingsFixture : ::testing::Test {
    QTemporaryDir dir;
    QString config = dir.filePath("config.ini");
    NamedValues values;
    test::FakeSecretStore secrets;
    SettingsStore store{values, secrets, config};

    // Tests spell their text in UTF-8, while the file holds CP1251 bytes. A failed ASSERT_TRUE
    // leaves only this helper, not the calling test.
    void write(const std::string& utf8) {
        ASSERT_TRUE(writeFileAtomically(pathFromUtf8(config.toStdString()), utf8ToCp1251(utf8)));
    }
    std::string file() const {
        // The placeholder makes an unreadable file differ from an empty one in a comparison.
        return cp1251ToUtf8(readFileBytes(pathFromUtf8(config.toStdString())).value_or("<none>"));
    }
};

} // namespace

TEST_F(SettingsFixture, NoFileLoadsEmptyTextsAndTheFirstSaveCreatesIt) {
    store.loadAtStartUp();
    for (const char* name : {"username", "password", "update_time", "autoconnect"}) {
        EXPECT_TRUE(values.get(name).isText()) << name;
        EXPECT_EQ(values.text(name), "") << name;
    }
    store.save(SettingsGroup::C);
    // Only the key of the saved group appears; the other three loaded texts stay out of the file.
    EXPECT_EQ(file(), "[general]\r\nautoconnect=\r\n");
}

TEST_F(SettingsFixture, LoadReadsTextAndKeepsTheKindOfAValue) {
    write("[net]\r\nusername=Вася\r\n[general]\r\nupdate_time=60000\r\nautoconnect=1\r\n");
    store.loadAtStartUp();
    EXPECT_TRUE(values.get("update_time").isText());
    EXPECT_EQ(values.text("update_time"), "60000");
    EXPECT_EQ(values.text("username"), "Вася");
    // Storing a number changes the kind of the value, and the next load follows it: "15000ms"
    // becomes the number 15000, whereas "60000" above stayed text because the value was text.
    values.set("update_time", 5);
    write("[general]\r\nupdate_time=15000ms\r\n");
    store.load(SettingsGroup::B);
    EXPECT_EQ(values.get("update_time"), Value(15000));
}

TEST_F(SettingsFixture, ThePasswordGoesToTheSecretStoreNeverToTheFile) {
    write("; mine\r\n[general]\r\nautoconnect=1\r\n");
    values.set("username", "vasya");
    values.set("password", "s3cret");
    store.save(SettingsGroup::D);
    EXPECT_EQ(secrets.passwords.value("vasya"), "s3cret");
    // The comment line and the existing section survive, and the missing section is appended after
    // them. The password key is written, but empty.
    EXPECT_EQ(file(), "; mine\r\n[general]\r\nautoconnect=1\r\n[net]\r\nusername=vasya\r\npassword=\r\n");

    NamedValues later;
    SettingsStore next(later, secrets, config);
    next.loadAtStartUp();
    EXPECT_EQ(later.text("password"), "s3cret");

    // The save box unticked: both saved empty, the stored secret goes.
    later.set("username", "");
    later.set("password", "");
    next.save(SettingsGroup::D);
    // The current user name is already blank at this save, so the entry under "vasya" cannot be
    // found through the values alone.
    EXPECT_TRUE(secrets.passwords.isEmpty());
    EXPECT_NE(file().find("username=\r\npassword=\r\n"), std::string::npos);
}

// A password is only kept under a user name: without one the store is never asked (a fresh install
// does not load the libraries behind it), and a password typed without a name serves this run only.
TEST_F(SettingsFixture, WithoutAUserNameTheStoreIsNeverAsked) {
    bool arrived = false;
    store.loadAtStartUp([&arrived] { arrived = true; });
    EXPECT_FALSE(store.passwordPending());
    values.set("password", "typed");
    store.save(SettingsGroup::D);
    // The count covers both the load and the save above.
    EXPECT_EQ(secrets.calls, 0);
    EXPECT_FALSE(arrived);
    EXPECT_EQ(values.text("password"), "typed");
    EXPECT_EQ(file().find("typed"), std::string::npos);

    // An older file's clear text without a name leaves the file all the same.
    write("[net]\r\nusername=\r\npassword=old\r\n");
    NamedValues later;
    SettingsStore next(later, secrets, config);
    next.loadAtStartUp();
    EXPECT_EQ(later.text("password"), "old");
    // No save was called on this store, so the load itself has rewritten the file.
    EXPECT_EQ(file().find("old"), std::string::npos);
    EXPECT_EQ(secrets.calls, 0);
}

TEST_F(SettingsFixture, AClearTextPasswordFromAnOlderFileMovesIntoTheStore) {
    write("[net]\r\nusername=vasya\r\npassword=old\r\n");
    store.loadAtStartUp();
    EXPECT_EQ(values.text("password"), "old");
    // Loading alone does the move: the secret is stored and the clear text removed without any
    // save.
    EXPECT_EQ(secrets.passwords.value("vasya"), "old");
    EXPECT_EQ(file().find("old"), std::string::npos);
}

TEST_F(SettingsFixture, AnUnavailableStoreLeavesThePasswordEmpty) {
    secrets.available = false;
    values.set("username", "vasya");
    values.set("password", "s3cret");
    store.save(SettingsGroup::D);
    EXPECT_EQ(file().find("s3cret"), std::string::npos);
    NamedValues later;
    SettingsStore next(later, secrets, config);
    next.loadAtStartUp();
    // With the store unavailable, the password reached neither the secrets nor the file, so a
    // fresh set of values has nowhere to get it from.
    EXPECT_EQ(later.text("password"), "");
}

TEST_F(SettingsFixture, AStoreThatRefusesThePasswordTellsOnceAndKeepsItForThisRunOnly) {
    // An older file's clear-text password that the store cannot take over either.
    write("[net]\r\nusername=vasya\r\npassword=old\r\n");
    secrets.available = false;
    int told = 0;
    store.setPasswordNotStoredHandler([&] { ++told; });
    store.loadAtStartUp();
    EXPECT_EQ(values.text("password"), "old");
    // The handler was set before the load, so a zero here shows that a refused takeover at
    // start-up is silent. Only a refused save tells.
    EXPECT_EQ(told, 0);

    values.set("password", "s3cret");
    store.save(SettingsGroup::D);
    store.save(SettingsGroup::D);
    // Two refused saves, one message.
    EXPECT_EQ(told, 1);
    EXPECT_EQ(values.text("password"), "s3cret"); // the log-in of this run still has it
    EXPECT_EQ(file().find("s3cret"), std::string::npos);
    EXPECT_EQ(file().find("old"), std::string::npos);

    // A store that takes it says nothing.
    secrets.available = true;
    // A new store is needed here, because the first has already told once and its silence would
    // prove nothing.
    NamedValues other;
    SettingsStore working(other, secrets, config);
    working.setPasswordNotStoredHandler([&] { ++told; });
    other.set("username", "vasya");
    other.set("password", "s3cret");
    working.save(SettingsGroup::D);
    EXPECT_EQ(told, 1);
}

TEST_F(SettingsFixture, ANewConfigFileIsTheOwnersAloneAndARewriteKeepsItsMode) {
    values.set("username", "vasya");
    store.save(SettingsGroup::D);
    const auto path = pathFromUtf8(config.toStdString());
    // Reads the mode from disk at each call, so it can be compared before and after a rewrite.
    const auto mode = [&] {
        return std::filesystem::status(path).permissions() & std::filesystem::perms::mask;
    };
    EXPECT_EQ(mode(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // 0640 differs from the 0600 a new file gets, so a rewrite that fell back to the mode for new
    // files would show.
    std::filesystem::permissions(path, static_cast<std::filesystem::perms>(0640));
    store.save(SettingsGroup::C);
    store.save(SettingsGroup::D);
    EXPECT_EQ(mode(), static_cast<std::filesystem::perms>(0640));
}

TEST_F(SettingsFixture, AFileThatCannotBeWrittenKeepsValuesInMemory) {
    // The directory takes the file's path, which makes the write fail.
    QDir().mkpath(config); // a folder where the file should be
    values.set("update_time", "60000");
    store.save(SettingsGroup::E);
    EXPECT_EQ(values.text("update_time"), "60000");
    EXPECT_TRUE(QFileInfo(config).isDir());
}

TEST_F(SettingsFixture, TheForumConnectionIsReadAtStartAndNeverWritten) {
    write("[net]\r\nusername=vasya\r\nhttps=1\r\ncafile=/etc/relquill/forum-ca.pem\r\n");
    store.loadAtStartUp();
    EXPECT_EQ(values.text("https"), "1");
    EXPECT_EQ(values.text("cafile"), "/etc/relquill/forum-ca.pem");
    values.set("password", "s3cret");
    store.save(SettingsGroup::D);
    store.save(SettingsGroup::C);
    // The https and cafile lines come through both saves unchanged. The missing password key goes
    // to the end of its existing section, not to the end of the file.
    EXPECT_EQ(file(),
              "[net]\r\nusername=vasya\r\nhttps=1\r\ncafile=/etc/relquill/forum-ca.pem\r\npassword=\r\n"
              "[general]\r\nautoconnect=\r\n");
}

// Behind an unlock prompt the member takes long over, the store answers late: the save waits for that
// answer and tells exactly what it says, the refusal once, a success not at all.
TEST_F(SettingsFixture, ASlowUnlockPromptEndsInTheMessageItsAnswerCalls) {
    int told = 0;
    store.setPasswordNotStoredHandler([&] { ++told; });
    secrets.holdAnswers = true;
    values.set("username", "vasya");
    values.set("password", "s3cret");
    // The success has to come first: told is a running total, still 0 after the unlock and 1 after
    // the refusal, and the check before each answer expects 0 in both passes.
    for (const bool takes : {true, false}) {
        SCOPED_TRACE(takes ? "the prompt ends in an unlock" : "the prompt is dismissed");
        store.save(SettingsGroup::D);
        ASSERT_TRUE(secrets.holding());
        EXPECT_EQ(told, 0) << "told before the store answered";
        // Set after the save but before the answer is released, so the outcome is decided while
        // the save is still waiting.
        secrets.available = takes;
        secrets.answerHeld();
        EXPECT_EQ(told, takes ? 0 : 1);
    }
    // The secret stored in the first pass is still there after the refusal in the second.
    EXPECT_EQ(secrets.passwords.value("vasya"), "s3cret");
    EXPECT_EQ(file().find("s3cret"), std::string::npos);
}

// A store that answers after this settings store is gone: the answer goes nowhere.
TEST_F(SettingsFixture, AnAnswerAfterTheEndGoesNowhere) {
    write("[net]\r\nusername=vasya\r\n");
    secrets.passwords.insert("vasya", "s3cret");
    secrets.holdAnswers = true;
    // Counts both callbacks, the one for the loaded password and the one for a refused save.
    int arrived = 0;
    {
        NamedValues gone;
        SettingsStore brief(gone, secrets, config);
        brief.loadAtStartUp([&] { ++arrived; });
        // The file names a user and the fake holds its answer, so the load is still waiting when
        // the save below begins.
        EXPECT_TRUE(brief.passwordPending());
        brief.setPasswordNotStoredHandler([&] { ++arrived; });
        gone.set("password", "x");
        brief.save(SettingsGroup::D);
    }
    // A refusal is the answer that would call the not-stored handler; a success would leave it
    // silent anyway. The fake belongs to the fixture, so it outlives the inner store and can still
    // answer.
    secrets.available = false;
    secrets.answerHeld();
    EXPECT_EQ(arrived, 0);
}
