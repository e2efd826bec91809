#pragma once

#include "platform/secret_store.h"

namespace relquill {

// The password in the desktop's secret store through QtKeychain (Secret Service on Linux, Credential
// Manager on Windows), filed under the service "relquill" with the user name as key. Each call waits
// for the store at most `timeoutMs`, so a store that is missing, locked or never answers cannot hang
// the program. It is built into the secret-store module only; the program reaches it through
// ModuleSecretStore.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("relquill"), int timeoutMs = 5000);
    std::optional<QString> readPassword(const QString& user) override;
    void readPasswordLater(const QString& user, std::function<void(std::optional<QString>)> done) override;
    bool writePassword(const QString& user, const QString& password) override;
    bool removePassword(const QString& user) override;

private:
    QString m_service;
    int m_timeoutMs;
};

} // namespace relquill
