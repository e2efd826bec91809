#pragma once

#include "platform/secret_store.h"

namespace relquill {

// The password in the desktop's secret store through QtKeychain (Secret Service on Linux, Credential
// Manager on Windows), filed under the service "relquill" with the user name as key. A read is given
// up after `readTimeoutMs` (the program's start waits on it); a write or a removal is reported when
// the store has done it, however long an unlock prompt takes. It is built into the secret-store module
// only; the program reaches it through ModuleSecretStore.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("relquill"), int readTimeoutMs = 5000);
    void readPassword(const QString& user, ReadDone done) override;
    void writePassword(const QString& user, const QString& password, Done done) override;
    void removePassword(const QString& user, Done done) override;

private:
    QString m_service;
    int m_readTimeoutMs;
};

} // namespace relquill
