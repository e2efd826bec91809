#include "platform/module_secret_store.h"

#include <QTimer>

#include <utility>

namespace relquill {

ModuleSecretStore::ModuleSecretStore(QStringList moduleFiles, MessageBoxes* messages, QString service,
                                     int timeoutMs)
    : m_messages(messages)
    , m_service(std::move(service))
    , m_timeoutMs(timeoutMs)
    , m_module(std::move(moduleFiles), moduleFileName()) {}

ModuleSecretStore::~ModuleSecretStore() = default;

QString ModuleSecretStore::moduleFileName() {
    return ModuleLoader::moduleFileName(QStringLiteral("relquill-keychain"));
}

QStringList ModuleSecretStore::defaultModuleFiles(const QString& executableFolder) {
    return ModuleLoader::defaultModuleFiles(executableFolder, moduleFileName());
}

SecretStore* ModuleSecretStore::store() {
    if (m_store)
        return m_store.get();
    SecretStoreModule* module = m_module.moduleOrWarnOnce(
        "no secret store", m_messages,
        QStringLiteral("Пароль не сохраняется и не читается: не загружен модуль хранилища паролей."));
    if (!module)
        return nullptr;
    m_store = module->createStore(m_service, m_timeoutMs);
    return m_store.get();
}

std::optional<QString> ModuleSecretStore::readPassword(const QString& user) {
    SecretStore* secrets = store();
    return secrets ? secrets->readPassword(user) : std::nullopt;
}

void ModuleSecretStore::readPasswordLater(const QString& user,
                                          std::function<void(std::optional<QString>)> done) {
    // The program asks at start, before its window shows: the module and the keyring libraries are
    // loaded from the event loop, once the window is up. The answer always comes later, never inside
    // this call; without a module it is "no password", as from a store that cannot be reached.
    QTimer::singleShot(0, &m_context, [this, user, done = std::move(done)]() mutable {
        if (SecretStore* secrets = store())
            secrets->readPasswordLater(user, std::move(done));
        else
            done(std::nullopt);
    });
}

bool ModuleSecretStore::writePassword(const QString& user, const QString& password) {
    SecretStore* secrets = store();
    return secrets && secrets->writePassword(user, password);
}

bool ModuleSecretStore::removePassword(const QString& user) {
    SecretStore* secrets = store();
    return secrets && secrets->removePassword(user);
}

} // namespace relquill
