/*
 * Walks a list of candidate plugin files and keeps the first whose root object offers the
 * requested interface. load() caches the outcome, either the interface pointer or the joined
 * reasons for failure. loadOrWarnOnce() builds on it, adding one log entry and, if asked, one box
 * queued to the event loop.
 */
#include "platform/module_loader.h"

#include "platform/message_boxes.h"

#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>
#include <QTimer>
#include <QtDebug>

#include <utility>

namespace relquill {

ModuleLoader::ModuleLoader(QStringList moduleFiles, QString moduleFileName, const char* interfaceId)
    : m_moduleFiles(std::move(moduleFiles))
    , m_moduleFileName(std::move(moduleFileName))
    , m_interfaceId(interfaceId) {}

ModuleLoader::~ModuleLoader() = default;

QStringList ModuleLoader::defaultModuleFiles(const QString& executableFolder, const QString& moduleFileName) {
    const QDir folder(executableFolder);
    // For /opt/app/bin and relquill-sound.so: /opt/app/bin/relquill-sound.so, then
    // /opt/app/lib/relquill/relquill-sound.so once cleanPath has folded the "..".
    return {folder.filePath(moduleFileName),
            QDir::cleanPath(folder.filePath(QStringLiteral("../lib/relquill/") + moduleFileName))};
}

QString ModuleLoader::moduleFileName(const QString& baseName) {
#ifdef Q_OS_WIN
    return baseName + QStringLiteral(".dll");
#else
    return baseName + QStringLiteral(".so");
#endif
}

void* ModuleLoader::load() {
    if (m_tried)
        return m_module;
    // Set before the search, so a failure is final too: later calls return the null m_module
    // without looking at the disk again.
    m_tried = true;
    QStringList reasons;
    for (const QString& file : m_moduleFiles) {
        if (!QFileInfo::exists(file))
            continue;
        auto loader = std::make_unique<QPluginLoader>(file);
        QObject* instance = loader->instance();
        // The cast goes by the interface id string and yields a pointer already adjusted to that
        // interface, which is why ModuleOf may static_cast it from void*.
        m_module = instance ? instance->qt_metacast(m_interfaceId) : nullptr;
        if (m_module) {
            m_loader = std::move(loader);
            return m_module;
        }
        reasons << (instance ? QStringLiteral("%1: модуль не того вида").arg(QDir::toNativeSeparators(file))
                             : loader->errorString());
    }
    // Each existing file that fails adds a reason, so an empty list means no candidate exists.
    if (reasons.isEmpty())
        reasons << QStringLiteral("нет файла %1").arg(m_moduleFileName);
    m_error = reasons.join(QStringLiteral("\r\n"));
    return nullptr;
}

void* ModuleLoader::loadOrWarnOnce(const char* without, MessageBoxes* messages, const QString& told) {
    void* module = load();
    // The flag is touched only when the module is null, so a successful load does not use up the
    // warning.
    if (module || std::exchange(m_warned, true))
        return module;
    qWarning().noquote()
        << QStringLiteral("relquill: %1, %2 is not loaded:").arg(QLatin1String(without), m_moduleFileName)
        << m_error;
    if (messages) {
        m_telling = std::make_unique<QObject>();
        QTimer::singleShot(0, m_telling.get(), [messages, text = told + QStringLiteral("\r\n") + m_error] {
            messages->inform(text, QStringLiteral("relquill"), MessageBoxes::Icon::Error);
        });
    }
    return nullptr;
}

} // namespace relquill
