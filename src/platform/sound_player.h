#pragma once

#include <QString>

namespace relquill {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Plays a WAV file without waiting for it; silence when the file or the audio output is missing.
    virtual void play(const QString& wavPath) = 0;
};

} // namespace relquill
