#pragma once

#include "platform/secret_store.h"

#include <QString>
#include <QtPlugin>

#include <memory>

namespace relquill {

// What the secret-store module (a plugin loaded with the first call on the store, so that the desktop's
// keyring libraries cost nothing to a member who never saves a password) offers the program.
class SecretStoreModule {
public:
    static constexpr char kModuleName[] = "relquill-keychain";
    virtual ~SecretStoreModule() = default;
    // The desktop's secret store, filing passwords under `service`; a read is given up after `readTimeoutMs`.
    virtual std::unique_ptr<SecretStore> createStore(const QString& service, int readTimeoutMs) = 0;
};

} // namespace relquill

#define RELQUILL_SECRET_STORE_MODULE_IID "org.relquill.SecretStoreModule/1"
Q_DECLARE_INTERFACE(relquill::SecretStoreModule, RELQUILL_SECRET_STORE_MODULE_IID)
