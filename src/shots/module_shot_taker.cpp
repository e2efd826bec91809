/*
 * Passes a screenshot request to the module, or, when it cannot be had, returns a result whose
 * error carries the loader's reason, so callers handle one kind of outcome.
 */
#include "shots/module_shot_taker.h"

namespace relquill {

ModuleShotTaker::ModuleShotTaker(QStringList moduleFiles)
    : m_module(std::move(moduleFiles)) {}

ShotsTaken ModuleShotTaker::take(const ShotRequest& request, const ShotProgress& progress,
                                 const std::atomic<bool>* cancelled) {
    if (ShotsModule* module = m_module.moduleOrWarnOnce("no screenshots"))
        return module->take(request, progress, cancelled);
    ShotsTaken failed;
    failed.error = "снимки экрана недоступны: " + m_module.error().toStdString();
    return failed;
}

} // namespace relquill
