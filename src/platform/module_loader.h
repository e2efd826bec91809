#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QPluginLoader;

namespace relquill {

class MessageBoxes;

// Loads one of the program's own modules (a plugin that holds a heavy library the program needs only
// now and then) once, from the first of its candidate files that loads and offers the interface asked
// for, and remembers why it could not. The module stays loaded to the end: what it made may live on.
class ModuleLoader {
public:
    ModuleLoader(QStringList moduleFiles, QString moduleFileName, const char* interfaceId);
    ~ModuleLoader();
    ModuleLoader(const ModuleLoader&) = delete;
    ModuleLoader& operator=(const ModuleLoader&) = delete;

    // Where a module is looked for: beside the executable (the portable folder), then in
    // ../lib/relquill (an installed program).
    static QStringList defaultModuleFiles(const QString& executableFolder, const QString& moduleFileName);
    // The file name of a module on this system ("relquill-sound" → "relquill-sound.so").
    static QString moduleFileName(const QString& baseName);

    // The module's interface, loaded on the first call; null when it is missing or broken (see error()).
    void* load();
    // As load(); the first time the module is missing or broken the log says, once, what the program
    // goes without ("no sound") and why, and (given `messages`) the member is told `told` and why. The
    // box comes from the event loop: the first use of a module may come in the middle of anything.
    void* loadOrWarnOnce(const char* without, MessageBoxes* messages = nullptr, const QString& told = {});
    const QString& error() const { return m_error; }

private:
    QStringList m_moduleFiles;
    QString m_moduleFileName;
    const char* m_interfaceId;
    std::unique_ptr<QPluginLoader> m_loader;
    void* m_module = nullptr;
    bool m_tried = false;
    bool m_warned = false;
    QString m_error;
    std::unique_ptr<QObject> m_telling; // a message still to show goes with the loader
};

// A module seen through its interface: one that Q_DECLARE_INTERFACE names and whose kModuleName names
// the module's file ("relquill-sound" for relquill-sound.so).
template <class Interface> class ModuleOf : public ModuleLoader {
public:
    // `moduleFiles` empty: where the running program's modules lie.
    explicit ModuleOf(QStringList moduleFiles = {})
        : ModuleLoader(moduleFiles.isEmpty() ? defaultFiles(QCoreApplication::applicationDirPath())
                                             : std::move(moduleFiles),
                       fileName(), qobject_interface_iid<Interface*>()) {}

    static QString fileName() { return moduleFileName(QString::fromLatin1(Interface::kModuleName)); }
    static QStringList defaultFiles(const QString& executableFolder) {
        return defaultModuleFiles(executableFolder, fileName());
    }

    Interface* module() { return static_cast<Interface*>(load()); }
    Interface* moduleOrWarnOnce(const char* without, MessageBoxes* messages = nullptr,
                                const QString& told = {}) {
        return static_cast<Interface*>(loadOrWarnOnce(without, messages, told));
    }
};

} // namespace relquill
