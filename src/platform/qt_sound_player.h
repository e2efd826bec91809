#pragma once

#include "platform/module_loader.h"
#include "platform/sound_module.h"
#include "platform/sound_player.h"

#include <QStringList>

#include <functional>
#include <memory>

class QUrl;

namespace relquill {

class MessageBoxes;

// WAV files on the desktop's audio output. A missing file or a machine without audio output gives
// silence.
class QtSoundPlayer : public SoundPlayer {
public:
    // Plays a resolved, existing file, or nothing where there is no audio output.
    using Output = std::function<void(const QUrl& file)>;

    // The output is the sound module's (Qt Multimedia on the desktop's default device), loaded from the
    // first of `moduleFiles` that loads when the first sound plays. Without a module every sound is
    // silence, and the log says why once, as does (given) a message to the member.
    explicit QtSoundPlayer(QStringList moduleFiles, MessageBoxes* messages = nullptr);
    explicit QtSoundPlayer(Output output);
    ~QtSoundPlayer() override;
    void play(const QString& wavPath) override;

private:
    void playOnModule(const QUrl& file);

    Output m_output;
    MessageBoxes* m_messages = nullptr;
    std::unique_ptr<ModuleOf<SoundModule>> m_module;
    std::unique_ptr<SoundOutput> m_device; // made by the module: goes before it
};

} // namespace relquill
