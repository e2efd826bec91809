#pragma once

#include "platform/module_loader.h"
#include "shots/shots_module.h"

#include <QStringList>

namespace relquill {

// The screenshot module as the window uses it: loaded with the first screenshot (see WorkModule).
class ModuleShotTaker : public WorkModule<ShotsModule> {
public:
    // `moduleFiles` empty: where the program's modules lie (ModuleOf).
    explicit ModuleShotTaker(QStringList moduleFiles = {})
        : WorkModule("no screenshots", "снимки экрана недоступны", std::move(moduleFiles)) {}

    // Loads the module if it is not yet and takes the screenshots, blocking the calling thread; without
    // the module, an error that says so and why.
    ShotsTaken take(const ShotRequest& request, const ShotProgress& progress = {},
                    const std::atomic<bool>* cancelled = nullptr) {
        return load().run(&ShotsModule::take, request, progress, cancelled);
    }
};

} // namespace relquill
