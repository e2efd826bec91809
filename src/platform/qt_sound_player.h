#pragma once

#include "platform/sound_player.h"

#include <memory>

class QSoundEffect;

namespace relquill {

// WAV files through QSoundEffect. A missing file or a machine without audio output gives silence.
class QtSoundPlayer : public SoundPlayer {
public:
    QtSoundPlayer();
    ~QtSoundPlayer() override;
    void play(const QString& wavPath) override;

private:
    std::unique_ptr<QSoundEffect> m_effect;
};

} // namespace relquill
