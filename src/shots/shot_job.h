#pragma once

#include "shots/video_shots.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace relquill {

// Takes screenshots on a thread of its own, one run at a time, telling progress as it goes; the window
// never waits for the video.
class ShotJob : public QObject {
    Q_OBJECT
public:
    using Taker =
        std::function<ShotsTaken(const ShotRequest&, const ShotProgress&, const std::atomic<bool>*)>;

    explicit ShotJob(Taker taker, QObject* parent = nullptr);
    // Cancels the run under way (it stops at its next frame) and waits for it.
    ~ShotJob() override;

    bool running() const { return m_running; }
    // Starts a run; false (and nothing starts) while one is under way.
    bool start(const ShotRequest& request);
    // Stops the run under way; it ends with `finished` (cancelled, nothing written).
    void cancel();

signals:
    void progressed(int done, int total);
    void finished(const relquill::ShotsTaken& taken);

private:
    void stopThread();

    Taker m_taker;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_cancelled{false};
    bool m_running = false;
};

} // namespace relquill
