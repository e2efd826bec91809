// The sound module: WAV files through Qt Multimedia's QSoundEffect, in a library of its own that the
// program loads with the first sound.
#include "platform/sound_module.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QObject>
#include <QSoundEffect>
#include <QUrl>

namespace relquill {

namespace {

class MultimediaSoundOutput : public SoundOutput {
public:
    void play(const QUrl& file) override {
        if (QMediaDevices::audioOutputs().isEmpty())
            return;
        if (!m_effect)
            m_effect = std::make_unique<QSoundEffect>();
        if (m_effect->source() != file)
            m_effect->setSource(file); // loads asynchronously; play() starts once loaded
        m_effect->play();
    }

private:
    std::unique_ptr<QSoundEffect> m_effect;
};

} // namespace

class MultimediaSoundModule : public QObject, public SoundModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID RELQUILL_SOUND_MODULE_IID)
    Q_INTERFACES(relquill::SoundModule)
public:
    std::unique_ptr<SoundOutput> createOutput() override { return std::make_unique<MultimediaSoundOutput>(); }
};

} // namespace relquill

#include "multimedia_sound_module.moc"
