#include "platform/qt_sound_player.h"

#include <QAudioDevice>
#include <QDir>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace relquill {

QtSoundPlayer::QtSoundPlayer()
    : m_output([this](const QUrl& file) { return playOnDevice(file); }) {}

QtSoundPlayer::QtSoundPlayer(Output output)
    : m_output(std::move(output)) {}

QtSoundPlayer::~QtSoundPlayer() = default;

void QtSoundPlayer::play(const QString& wavPath) {
    const QFileInfo file(QDir::current().absoluteFilePath(wavPath));
    if (!file.isFile() || !file.isReadable())
        return;
    m_output(QUrl::fromLocalFile(file.absoluteFilePath()));
}

bool QtSoundPlayer::playOnDevice(const QUrl& file) {
    if (QMediaDevices::audioOutputs().isEmpty())
        return false;
    if (!m_effect)
        m_effect = std::make_unique<QSoundEffect>();
    if (m_effect->source() != file)
        m_effect->setSource(file); // loads asynchronously; play() starts once loaded
    m_effect->play();
    return true;
}

} // namespace relquill
