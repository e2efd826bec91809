#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <utility>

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

// A result's error saying that its module is missing (`why`: "торренты недоступны: <why>"). A result
// whose error is more than a text has an overload of its own beside its type.
inline void setUnavailable(std::string& error, const std::string& why) {
    error = why;
}

// What a job takes along to a worker from a WorkModule: the module's interface, which lives to the end
// of the program, or why there is none.
template <class Interface> struct LoadedModule {
    Interface* module = nullptr;
    std::string unavailable; // "торренты недоступны: <why>" when there is no module

    // The module's `work`; without the module, a result whose `error` says why not.
    template <class Result, class... Params, class... Args>
    Result run(Result (Interface::*work)(Params...), Args&&... args) const {
        if (module)
            return (module->*work)(std::forward<Args>(args)...);
        Result failed;
        setUnavailable(failed.error, unavailable);
        return failed;
    }
};

// A module that does one heavy piece of work off the window thread (a torrent, screenshots), the same
// way for each: its results carry an `error` text. It is loaded on the window thread (load()) before a
// job runs it: a plugin's objects belong to the thread that loads it, and a worker does not last.
template <class Interface> class WorkModule {
public:
    // `without` is what the log says the program goes without ("no torrents"); `unavailable` begins the
    // message of a result the module could not make ("торренты недоступны").
    WorkModule(const char* without, std::string unavailable, QStringList moduleFiles = {})
        : m_module(std::move(moduleFiles))
        , m_without(without)
        , m_unavailable(std::move(unavailable)) {}

    // Loads the module now if it is not yet; on the window thread.
    LoadedModule<Interface> load() {
        Interface* module = m_module.moduleOrWarnOnce(m_without);
        return {module, module ? std::string() : m_unavailable + ": " + m_module.error().toStdString()};
    }
    // Why there is no module ("" before load() or when there is one).
    QString error() const { return m_module.error(); }

private:
    ModuleOf<Interface> m_module;
    const char* m_without;
    std::string m_unavailable;
};

} // namespace relquill
