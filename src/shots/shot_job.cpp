/*
 * Joins a screenshot taker to a job's progress and cancel flag, and cleans up after a cancelled
 * run.
 */
#include "shots/shot_job.h"

#include "platform/job.h"
#include "shots/shot_folder.h"

namespace relquill {

ShotTaker moduleShotTaker(const LoadedModule<ShotsModule>& module) {
    // The module handle is captured by value, so the taker does not depend on the caller's
    // variable.
    return [module](const ShotRequest& request, const ShotProgress& progress,
                    const std::atomic<bool>* cancelled) {
        return module.run(&ShotsModule::take, request, progress, cancelled);
    };
}

ShotsTaken takeShotsJob(const ShotTaker& taker, const ShotRequest& request, const JobControl& control) {
    ShotsTaken taken = taker(
        request,
        [&control](int done, int total) {
            control.progress(static_cast<std::uint64_t>(done), static_cast<std::uint64_t>(total));
        },
        control.cancelFlag());
    // Checked after the taker has returned, so nothing is being written any more.
    if (control.cancelled())
        removeShotFolder(request.folder);
    return taken;
}

} // namespace relquill
