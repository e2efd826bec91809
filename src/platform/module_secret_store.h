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
// written or removed; the log says why once, as does (given `messages`) a message to the member. Its
// answers always come later, never inside a call.
class ModuleSecretStore : public SecretStore {
public:
    explicit ModuleSecretStore(QStringList moduleFiles, MessageBoxes* messages = nullptr,
                               QString service = QStringLiteral("relquill"), int readTimeoutMs = 5000);
    ~ModuleSecretStore() override;

    void readPassword(const QString& user, ReadDone done) override;
    void writePassword(const QString& user, const QString& password, Done done) override;
    void removePassword(const QString& user, Done done) override;

private:
    // The module's store, made on the first call; null without a module.
    SecretStore* store();
    // Runs `call` from the event loop with the module's store, or `unavailable` without one.
    void later(std::function<void(SecretStore&)> call, std::function<void()> unavailable);

    MessageBoxes* m_messages;
    QString m_service;
    int m_readTimeoutMs;
    ModuleOf<SecretStoreModule> m_module;
    std::unique_ptr<SecretStore> m_store; // made by the module: goes before it
    QObject m_context;                    // a deferred call ends with the store
};

} // namespace relquill
