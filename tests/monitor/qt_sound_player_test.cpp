#include "platform/qt_sound_player.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace relquill;

namespace {

// A tenth of a second of silence as 8-bit mono PCM.
QByteArray silentWav() {
    const quint32 samples = 800;
    QByteArray wav;
    auto put32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            wav.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto put16 = [&](quint16 v) {
        wav.append(static_cast<char>(v & 0xFF));
        wav.append(static_cast<char>(v >> 8));
    };
    wav.append("RIFF");
    put32(36 + samples);
    wav.append("WAVEfmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(8000);
    put32(8000);
    put16(1);
    put16(8);
    wav.append("data");
    put32(samples);
    wav.append(QByteArray(samples, static_cast<char>(0x80)));
    return wav;
}

} // namespace

TEST(QtSoundPlayer, MissingOrBrokenFilesGiveSilence) {
    QTemporaryDir dir;
    QFile broken(dir.filePath("broken.wav"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a sound");
    broken.close();

    QtSoundPlayer player;
    player.play(dir.filePath("missing.wav"));
    player.play(dir.path()); // a folder
    player.play(broken.fileName());
    QTest::qWait(100); // whatever loads in the background finishes without harm
}

TEST(QtSoundPlayer, PlaysARealFileWithOrWithoutAnAudioDevice) {
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    ASSERT_TRUE(QDir().mkpath("sounds"));
    QFile wav(dir.filePath("sounds/incoming.wav"));
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    wav.write(silentWav());
    wav.close();

    QtSoundPlayer player;
    player.play(QStringLiteral("sounds/incoming.wav")); // relative to the current folder
    player.play(QStringLiteral("sounds/incoming.wav"));
    QTest::qWait(200);
}
