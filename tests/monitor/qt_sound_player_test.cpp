/*
 * Checks which sound files the player passes on, and what happens when the module that makes the
 * sound cannot be loaded. A recording output stands in for the device where the exact file
 * matters; the real module is then run on the same files to show that it copes with or without a
 * device. The last two tests leave the recorder aside: one plays through broken installations, the
 * other loads the module from different folder layouts.
 */
#include "platform/qt_sound_player.h"
#include "support/broken_modules.h"
#include "support/logged_warnings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using namespace relquill;

namespace {

// A tenth of a second of silence as 8-bit mono PCM.
QByteArray silentWav() {
    // At 8000 samples a second, 800 samples last 0.1 s.
    const quint32 samples = 800;
    QByteArray wav;
    // WAV numbers are little-endian, so the lowest byte goes first: 800 (0x320) is written as 20
    // 03 00 00.
    auto put32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            wav.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto put16 = [&](quint16 v) {
        wav.append(static_cast<char>(v & 0xFF));
        wav.append(static_cast<char>(v >> 8));
    };
    wav.append("RIFF");
    // The RIFF size leaves out its own 8 leading bytes: a 44-byte header less 8 is 36, plus 800
    // bytes of samples gives 836.
    put32(36 + samples);
    wav.append("WAVEfmt ");
    // The format block is 16 bytes long: PCM, one channel, 8000 samples a second, 8000 bytes a
    // second, 1 byte per sample frame, 8 bits per sample. The byte rate and frame size follow from
    // the others and must change with them.
    put32(16);
    put16(1);
    put16(1);
    put32(8000);
    put32(8000);
    put16(1);
    put16(8);
    wav.append("data");
    put32(samples);
    // 8-bit PCM is unsigned, so silence is the midpoint 0x80 and not zero.
    wav.append(QByteArray(samples, static_cast<char>(0x80)));
    return wav;
}

} // namespace

// Records what the player hands its output.
struct RecordingOutput {
    // The returned function keeps a pointer to this recorder, which must therefore outlive the
    // player; the tests declare it first.
    QtSoundPlayer::Output output() {
        return [this](const QUrl& file) { asked << file; };
    }
    QList<QUrl> asked;
};

TEST(QtSoundPlayer, MissingOrBrokenFilesGiveSilence) {
    QTemporaryDir dir;
    QFile broken(dir.filePath("broken.wav"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a sound");
    broken.close();

    RecordingOutput recorded;
    QtSoundPlayer player(recorded.output());
    player.play(dir.filePath("missing.wav"));
    player.play(dir.path()); // a folder
    player.play(QString());
    EXPECT_TRUE(recorded.asked.isEmpty()) << "the output was asked without a file";

    // A file that is no sound reaches the output, which plays nothing of it; the real one must not
    // fail on it either, with or without an audio device.
    player.play(broken.fileName());
    // Exactly one entry: the three earlier calls left nothing behind.
    EXPECT_EQ(recorded.asked, QList<QUrl>{QUrl::fromLocalFile(broken.fileName())});
    QtSoundPlayer real({QStringLiteral(RELQUILL_SOUND_MODULE)});
    real.play(broken.fileName());
    QTest::qWait(100); // whatever loads in the background finishes without harm
}

TEST(QtSoundPlayer, ARelativeNameIsResolvedInTheCurrentFolderAndHandedToTheOutput) {
    QTemporaryDir dir;
    const QString saved = QDir::currentPath();
    // The current folder belongs to the whole process, so the old one is kept and put back at the
    // end of the test.
    QDir::setCurrent(dir.path());
    ASSERT_TRUE(QDir().mkpath("sounds"));
    QFile wav(dir.filePath("sounds/incoming.wav"));
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    wav.write(silentWav());
    wav.close();

    RecordingOutput recorded;
    QtSoundPlayer player(recorded.output());
    player.play(QStringLiteral("sounds/incoming.wav")); // relative to the current folder
    player.play(QStringLiteral("sounds/incoming.wav"));
    // The temporary folder may be reached through a symbolic link, so both sides are compared in
    // canonical form.
    const QUrl expected = QUrl::fromLocalFile(QDir(dir.path()).canonicalPath() + "/sounds/incoming.wav");
    ASSERT_EQ(recorded.asked.size(), 2);
    EXPECT_EQ(QUrl::fromLocalFile(QFileInfo(recorded.asked[0].toLocalFile()).canonicalFilePath()), expected);
    EXPECT_EQ(recorded.asked[1], recorded.asked[0]);

    // The real output plays it on a device, or stays silent where there is none.
    QtSoundPlayer real({QStringLiteral(RELQUILL_SOUND_MODULE)});
    real.play(QStringLiteral("sounds/incoming.wav"));
    real.play(QStringLiteral("sounds/incoming.wav"));
    // The event loop gets its turn while the relative name still resolves; the folder changes back
    // only afterwards.
    QTest::qWait(200);
    QDir::setCurrent(saved);
}

TEST(QtSoundPlayer, WithoutItsModuleEverySoundIsSilenceAndTheLogAndTheMemberHearWhyOnce) {
    QTemporaryDir dir;
    QFile wav(dir.filePath("incoming.wav"));
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    wav.write(silentWav());
    wav.close();
    for (const QStringList& moduleFiles :
         test::brokenModuleInstallations(dir, ModuleOf<SoundModule>::fileName())) {
        SCOPED_TRACE(moduleFiles.first().toStdString());
        QStringList warnings;
        // Declared outside the block because the player holds a pointer to it and it is read after
        // the player has gone.
        test::FakeMessageBoxes boxes;
        {
            test::LoggedWarnings logged;
            QtSoundPlayer player(moduleFiles, &boxes);
            player.play(wav.fileName());
            // The message may not appear inside play(); it is looked for only after the event loop
            // has run. The second play() then gives a repeated message its chance to show up.
            EXPECT_TRUE(boxes.shown.empty()) << "the member is told in the middle of a sound";
            QTest::qWait(10);
            player.play(wav.fileName());
            QTest::qWait(10);
            warnings = logged.texts();
        }
        test::expectOneWarningWhy(warnings, QStringLiteral("no sound"), moduleFiles,
                                  ModuleOf<SoundModule>::fileName());
        test::expectOneMessageWhy(boxes, QStringLiteral("Звуки не воспроизводятся"));
    }
}

TEST(QtSoundPlayer, ItsModuleIsFoundBesideTheProgramOrInTheInstalledLibraryFolder) {
    const struct {
        const char* programFolder;
        const char* moduleFolder;
        bool found;
    } layouts[] = {
        {"portable", "portable", true},         // the program folder
        {"usr/bin", "usr/lib/relquill", true},  // installed
        {"opt/bin", "opt/lib", false},          // no folder of the program's own
        {"home/bin", "home/bin/sounds", false}, // not searched below the program
    };
    // Each layout gets a fresh root, so a module copied for an earlier case cannot be found by a
    // later one.
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.moduleFolder);
        QTemporaryDir root;
        const QDir top(root.path());
        ASSERT_TRUE(top.mkpath(layout.programFolder) && top.mkpath(layout.moduleFolder));
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(RELQUILL_SOUND_MODULE),
                        QDir(top.filePath(layout.moduleFolder)).filePath(ModuleOf<SoundModule>::fileName())));
        ModuleOf<SoundModule> module(ModuleOf<SoundModule>::defaultFiles(top.filePath(layout.programFolder)));
        EXPECT_EQ(module.module() != nullptr, layout.found) << module.error().toStdString();
    }
}
