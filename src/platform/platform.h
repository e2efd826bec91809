#pragma once

namespace relquill {

class Clipboard;
class DesktopNotifier;
class FileDialogs;
class HtmlViewFactory;
class MessageBoxes;
class Pinger;
class SecretStore;
class ShellOpener;
class SoundPlayer;

// The desktop services, handed to the composition root: the real ones in the program, fakes in tests.
struct Platform {
    MessageBoxes& messageBoxes;
    ShellOpener& shell;
    Clipboard& clipboard;
    FileDialogs& fileDialogs;
    SecretStore& secretStore;
    SoundPlayer& sound;
    Pinger& pinger;
    HtmlViewFactory& htmlViews;
    DesktopNotifier& notifier;
};

} // namespace relquill
