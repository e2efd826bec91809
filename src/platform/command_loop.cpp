#include "platform/command_loop.h"

#include <QCoreApplication>

namespace relquill {

namespace {

std::unique_ptr<QCoreApplication> applicationUnlessThere() {
    if (QCoreApplication::instance())
        return nullptr;
    // QCoreApplication keeps references to both for as long as it lives.
    static int argc = 1;
    static char name[] = "relquill-cli";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QCoreApplication>(argc, argv);
}

} // namespace

CommandLoop::CommandLoop()
    : m_application(applicationUnlessThere()) {}

CommandLoop::~CommandLoop() = default;

void CommandLoop::quit() {
    m_quit = true;
    m_loop.quit();
}

void CommandLoop::run() {
    if (!m_quit)
        m_loop.exec();
    m_quit = false;
}

} // namespace relquill
