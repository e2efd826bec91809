#include "platform/module_secret_store.h"

#include <QTimer>
#include <QtDebug>

#include <utility>

namespace relquill {

ModuleSecretStore::ModuleSecretStore(QStringList moduleFiles, QString service, int timeoutMs)
    : m_service(std::move(service))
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
    SecretStoreModule* module = m_module.module();
    if (!module) {
        if (!std::exchange(m_warned, true))
            qWarning().noquote() << "relquill: no secret store, the keychain module is not loaded:"
                                 << m_module.error();
        return nullptr;
    }
    m_store = module->createStore(m_service, m_timeoutMs);
    return m_store.get();
}

std::optional<QString> ModuleSecretStore::readPassword(const QString& user) {
    SecretStore* secrets = store();
    return secrets ? secrets->readPassword(user) : std::nullopt;
}

void ModuleSecretStore::readPasswordLater(const QString& user,
                                          std::function<void(std::optional<QString>)> done) {
    if (SecretStore* secrets = store()) {
        secrets->readPasswordLater(user, std::move(done));
        return;
    }
    // Later, as a store that cannot be reached answers: the caller may still be setting itself up.
    QTimer::singleShot(0, [done = std::move(done)] { done(std::nullopt); });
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
