/*
 * Checks that a sound file can be read, then hands its URL to m_output: the caller's own function,
 * or playOnModule.
 */
#include "platform/qt_sound_player.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <utility>

namespace relquill {

QtSoundPlayer::QtSoundPlayer(QStringList moduleFiles, MessageBoxes* messages)
    : m_output([this](const QUrl& file) { return playOnModule(file); })
    , m_messages(messages)
    , m_module(std::make_unique<ModuleOf<SoundModule>>(std::move(moduleFiles))) {}

// m_module stays null here, which holds because only the other constructor routes m_output to
// playOnModule.
QtSoundPlayer::QtSoundPlayer(Output output)
    : m_output(std::move(output)) {}

QtSoundPlayer::~QtSoundPlayer() = default;

void QtSoundPlayer::play(const QString& wavPath) {
    // An empty path becomes the current folder itself, which isFile then rejects.
    const QFileInfo file(QDir::current().absoluteFilePath(wavPath));
    if (!file.isFile() || !file.isReadable())
        return;
    m_output(QUrl::fromLocalFile(file.absoluteFilePath()));
}

void QtSoundPlayer::playOnModule(const QUrl& file) {
    // One device serves all later sounds; after a failed load it stays null, so the next sound
    // asks m_module again.
    if (!m_device) {
        SoundModule* module = m_module->moduleOrWarnOnce(
            "no sound", m_messages, QStringLiteral("Звуки не воспроизводятся: не загружен модуль звука."));
        if (!module)
            return;
        m_device = module->createOutput();
    }
    m_device->play(file);
}

} // namespace relquill
