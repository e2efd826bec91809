// The secret-store module: the desktop's keyring through QtKeychain, in a library of its own that the
// program loads with the first call on its secret store.
#include "platform/command_loop.h"
#include "platform/keychain_secret_store.h"
#include "platform/secret_store_module.h"

#include <QObject>

#include <cstring>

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

// For relquill-cli, which has no Qt and no event loop of its own: the secret that `service` filed under
// `key`, read while the caller waits (a read gives up after `timeoutMs`), as UTF-8 in `out`. Its length,
// or -1 when there is none, the store cannot give it, or it does not fit `size`. Never called by the
// program itself, whose store never waits.
extern "C" Q_DECL_EXPORT int relquill_keychain_read(const char* service, const char* key, int timeoutMs,
                                                    char* out, int size) {
    std::optional<QString> secret;
    {
        relquill::CommandLoop loop;
        relquill::KeychainSecretStore store(QString::fromUtf8(service), timeoutMs);
        store.readPassword(QString::fromUtf8(key), [&](std::optional<QString> stored) {
            secret = std::move(stored);
            loop.quit();
        });
        loop.run();
    }
    const QByteArray bytes = secret ? secret->toUtf8() : QByteArray();
    if (!secret || bytes.size() >= size)
        return -1;
    std::memcpy(out, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    out[bytes.size()] = '\0';
    return static_cast<int>(bytes.size());
}

#include "keychain_module.moc"
