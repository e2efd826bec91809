#pragma once

#include <thread>

namespace relquill {

// Reads the desktop's font configuration on a thread of its own. Qt reads it when it lays out the first
// caption, and on a usual desktop (some sixty XML files under /etc/fonts) that takes longer than
// anything else before the main window shows. Begun before the application object, it is read while
// that connects to the display. Where the program has no fontconfig it does nothing.
class FontConfigurationWarmup {
public:
    FontConfigurationWarmup();
    ~FontConfigurationWarmup();
    FontConfigurationWarmup(const FontConfigurationWarmup&) = delete;
    FontConfigurationWarmup& operator=(const FontConfigurationWarmup&) = delete;

    // Returns once it is read. Call it before the first window is built, so that Qt never reads the
    // configuration a second time alongside this thread.
    void wait();

private:
    std::thread m_reader;
};

} // namespace relquill
