#pragma once

#include "platform/module_loader.h"
#include "platform/secret_store.h"
#include "platform/secret_store_module.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace relquill {

class MessageBoxes;

// The desktop's secret store (KeychainSecretStore), in a module loaded from the first of `moduleFiles`
// that loads on the first call of any method, so that a program that never needs a password never maps
// the keyring libraries. Without a module it answers as an unavailable store does: no password, nothing
// written or removed; the log says why once, as does (given `messages`) a message to the member.
class ModuleSecretStore : public SecretStore {
public:
    explicit ModuleSecretStore(QStringList moduleFiles, MessageBoxes* messages = nullptr,
                               QString service = QStringLiteral("relquill"), int timeoutMs = 5000);
    ~ModuleSecretStore() override;

    std::optional<QString> readPassword(const QString& user) override;
    void readPasswordLater(const QString& user, std::function<void(std::optional<QString>)> done) override;
    bool writePassword(const QString& user, const QString& password) override;
    bool removePassword(const QString& user) override;

    // Where the module is looked for: beside the executable, then in ../lib/relquill.
    static QStringList defaultModuleFiles(const QString& executableFolder);
    static QString moduleFileName();

private:
    // The module's store, made on the first call; null without a module.
    SecretStore* store();

    MessageBoxes* m_messages;
    QString m_service;
    int m_timeoutMs;
    ModuleOf<SecretStoreModule> m_module;
    std::unique_ptr<SecretStore> m_store; // made by the module: goes before it
    QObject m_context;                    // a deferred lookup ends with the store
};

} // namespace relquill
