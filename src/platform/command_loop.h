#pragma once

#include <QEventLoop>

#include <memory>

class QCoreApplication;

namespace relquill {

// The event loop of a command-line tool that waits for Qt work (a network reply, the secret store) to
// call back. It makes the tool's QCoreApplication when there is none yet, and removes it again with
// itself; a program that already has one keeps it.
//
// quit() may come before run(), for instance when the work fails before it is even sent: run() then
// returns at once instead of waiting for a quit that already happened. Each quit() ends one run().
class CommandLoop {
public:
    CommandLoop();
    ~CommandLoop();
    CommandLoop(const CommandLoop&) = delete;
    CommandLoop& operator=(const CommandLoop&) = delete;

    // Ends the run going on, or else the next one.
    void quit();
    // Runs the event loop until quit() (at once when quit() came first).
    void run();

private:
    std::unique_ptr<QCoreApplication> m_application; // made first, removed last
    QEventLoop m_loop;
    bool m_quit = false;
};

} // namespace relquill
