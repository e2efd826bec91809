#pragma once

#include <QtPlugin>

#include <memory>

class QUrl;

namespace relquill {

// Plays sound files on the desktop's audio output.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Starts playing a resolved, existing file without waiting; nothing where there is no audio output.
    virtual void play(const QUrl& file) = 0;
};

// What the sound module (a plugin loaded with the first sound, so that the multimedia libraries cost
// nothing until then) offers the program.
class SoundModule {
public:
    static constexpr char kModuleName[] = "relquill-sound";
    virtual ~SoundModule() = default;
    virtual std::unique_ptr<SoundOutput> createOutput() = 0;
};

} // namespace relquill

#define RELQUILL_SOUND_MODULE_IID "org.relquill.SoundModule/2"
Q_DECLARE_INTERFACE(relquill::SoundModule, RELQUILL_SOUND_MODULE_IID)
