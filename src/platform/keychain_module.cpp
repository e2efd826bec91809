// The secret-store module: the desktop's keyring through QtKeychain, in a library of its own that the
// program loads with the first call on its secret store.
#include "platform/keychain_secret_store.h"
#include "platform/secret_store_module.h"

#include <QObject>

namespace relquill {

class KeychainModule : public QObject, public SecretStoreModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID RELQUILL_SECRET_STORE_MODULE_IID)
    Q_INTERFACES(relquill::SecretStoreModule)
public:
    std::unique_ptr<SecretStore> createStore(const QString& service, int readTimeoutMs) override {
        return std::make_unique<KeychainSecretStore>(service, readTimeoutMs);
    }
};

} // namespace relquill

#include "keychain_module.moc"
