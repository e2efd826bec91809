#include "platform/qt_sound_player.h"

#include <QAudioDevice>
#include <QDir>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace relquill {

QtSoundPlayer::QtSoundPlayer() = default;
QtSoundPlayer::~QtSoundPlayer() = default;

void QtSoundPlayer::play(const QString& wavPath) {
    const QFileInfo file(QDir::current().absoluteFilePath(wavPath));
    if (!file.isFile() || !file.isReadable())
        return;
    if (QMediaDevices::audioOutputs().isEmpty())
        return;
    if (!m_effect)
        m_effect = std::make_unique<QSoundEffect>();
    const QUrl source = QUrl::fromLocalFile(file.absoluteFilePath());
    if (m_effect->source() != source)
        m_effect->setSource(source); // loads asynchronously; play() starts once loaded
    m_effect->play();
}

} // namespace relquill
