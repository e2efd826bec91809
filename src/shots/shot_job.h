#pragma once

#include "platform/module_loader.h"
#include "shots/shots_module.h"
#include "shots/video_shots.h"

#include <atomic>
#include <functional>

namespace relquill {

class JobControl;

// What takes a run's screenshots, off the window thread: the screenshot module, or a test's stand-in.
using ShotTaker =
    std::function<ShotsTaken(const ShotRequest&, const ShotProgress&, const std::atomic<bool>*)>;

// The taker of the screenshot module, loaded on the window thread (ModuleShotTaker::load).
ShotTaker moduleShotTaker(const LoadedModule<ShotsModule>& module);

// The work of one screenshot run, off the window thread (runThenCallback), so the window never waits
// for the video. A cancelled run stops at its next frame and removes its folder with what it wrote
// (whoever started it may be gone).
ShotsTaken takeShotsJob(const ShotTaker& taker, const ShotRequest& request, const JobControl& control);

} // namespace relquill
