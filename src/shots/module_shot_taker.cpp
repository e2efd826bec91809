#include "shots/module_shot_taker.h"

#include <QCoreApplication>

namespace relquill {

ModuleShotTaker::ModuleShotTaker(QStringList moduleFiles)
    : m_module(moduleFiles.isEmpty() ? ModuleLoader::defaultModuleFiles(
                                           QCoreApplication::applicationDirPath(), moduleFileName())
                                     : std::move(moduleFiles),
               moduleFileName()) {}

QString ModuleShotTaker::moduleFileName() {
    return ModuleLoader::moduleFileName(QStringLiteral("relquill-shots"));
}

ShotsTaken ModuleShotTaker::take(const ShotRequest& request, const ShotProgress& progress,
                                 const std::atomic<bool>* cancelled) {
    if (ShotsModule* module = m_module.moduleOrWarnOnce("no screenshots"))
        return module->take(request, progress, cancelled);
    ShotsTaken failed;
    failed.error = "снимки экрана недоступны: " + m_module.error().toStdString();
    return failed;
}

} // namespace relquill
