#pragma once

#include "platform/host_lookup.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace relquill::test {

// A resolver that does not answer until the test lets it (or 20 s have passed, so that a fault fails
// a test rather than hanging it): a system resolver whose name server is gone. Its state is shared
// with the look-up threads, which may outlive whatever used it.
class BlockedResolver {
public:
    HostLookup::Resolver resolver() const {
        return [state = m_state](const QString&) {
            std::unique_lock lock(state->mutex);
            ++state->entered;
            state->changed.notify_all();
            state->changed.wait_for(lock, std::chrono::seconds(20), [&] { return state->released; });
            ++state->returned;
            return QList<QHostAddress>{};
        };
    }
    int entered() const {
        const std::lock_guard lock(m_state->mutex);
        return m_state->entered;
    }
    int returned() const {
        const std::lock_guard lock(m_state->mutex);
        return m_state->returned;
    }
    void release() {
        const std::lock_guard lock(m_state->mutex);
        m_state->released = true;
        m_state->changed.notify_all();
    }
    ~BlockedResolver() { release(); }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        int entered = 0;
        int returned = 0;
        bool released = false;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace relquill::test
