#include "platform/qt_sound_player.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <utility>

namespace relquill {

QtSoundPlayer::QtSoundPlayer(QStringList moduleFiles, MessageBoxes* messages)
    : m_output([this](const QUrl& file) { return playOnModule(file); })
    , m_messages(messages)
    , m_module(std::make_unique<ModuleOf<SoundModule>>(std::move(moduleFiles), moduleFileName())) {}

QtSoundPlayer::QtSoundPlayer(Output output)
    : m_output(std::move(output)) {}

QtSoundPlayer::~QtSoundPlayer() = default;

QString QtSoundPlayer::moduleFileName() {
    return ModuleLoader::moduleFileName(QStringLiteral("relquill-sound"));
}

QStringList QtSoundPlayer::defaultModuleFiles(const QString& executableFolder) {
    return ModuleLoader::defaultModuleFiles(executableFolder, moduleFileName());
}

void QtSoundPlayer::play(const QString& wavPath) {
    const QFileInfo file(QDir::current().absoluteFilePath(wavPath));
    if (!file.isFile() || !file.isReadable())
        return;
    m_output(QUrl::fromLocalFile(file.absoluteFilePath()));
}

bool QtSoundPlayer::playOnModule(const QUrl& file) {
    if (!m_device) {
        SoundModule* module = m_module->moduleOrWarnOnce(
            "no sound", m_messages, QStringLiteral("Звуки не воспроизводятся: не загружен модуль звука."));
        if (!module)
            return false;
        m_device = module->createOutput();
    }
    return m_device->play(file);
}

} // namespace relquill
