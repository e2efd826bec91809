#pragma once

#include "platform/sound_player.h"

#include <functional>
#include <memory>

class QSoundEffect;
class QUrl;

namespace relquill {

// WAV files through QSoundEffect. A missing file or a machine without audio output gives silence.
class QtSoundPlayer : public SoundPlayer {
public:
    // Plays a resolved, existing file; false when there is no audio output to play it on.
    using Output = std::function<bool(const QUrl& file)>;

    // The output is QSoundEffect on the desktop's default device, built with the first sound.
    QtSoundPlayer();
    explicit QtSoundPlayer(Output output);
    ~QtSoundPlayer() override;
    void play(const QString& wavPath) override;

private:
    bool playOnDevice(const QUrl& file);

    Output m_output;
    std::unique_ptr<QSoundEffect> m_effect;
};

} // namespace relquill
