#pragma once

#include "shots/video_shots.h"

#include <QtPlugin>

namespace relquill {

// What the screenshot module (a plugin loaded with the first screenshot, so that FFmpeg costs nothing
// until then) offers the program: takeShots, called off the window thread.
class ShotsModule {
public:
    static constexpr char kModuleName[] = "relquill-shots";
    virtual ~ShotsModule() = default;
    virtual ShotsTaken take(const ShotRequest& request, const ShotProgress& progress,
                            const std::atomic<bool>* cancelled) = 0;
};

} // namespace relquill

#define RELQUILL_SHOTS_MODULE_IID "org.relquill.ShotsModule/2"
Q_DECLARE_INTERFACE(relquill::ShotsModule, RELQUILL_SHOTS_MODULE_IID)
