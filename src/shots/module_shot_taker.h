#pragma once

#include "platform/module_loader.h"
#include "shots/shots_module.h"

#include <QString>
#include <QStringList>

namespace relquill {

// Takes screenshots through the screenshot module, loaded with the first one. Blocking like takeShots:
// ShotJob calls it on a worker thread.
class ModuleShotTaker {
public:
    // `moduleFiles` empty: where the program's modules lie (ModuleOf).
    explicit ModuleShotTaker(QStringList moduleFiles = {});

    // The screenshots; without the module, an error that says so and why.
    ShotsTaken take(const ShotRequest& request, const ShotProgress& progress = {},
                    const std::atomic<bool>* cancelled = nullptr);

private:
    ModuleOf<ShotsModule> m_module;
};

} // namespace relquill
