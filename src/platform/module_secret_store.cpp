/*
 * Puts each password request on the event loop and there passes it to a store created by the
 * loaded module. The three public methods wrap their callback and hand later() two continuations,
 * one for a working store and one for none. later() picks between them by calling store(), which
 * creates the real store once and reuses it.
 */
#include "platform/module_secret_store.h"

#include <QTimer>

#include <utility>

namespace relquill {

ModuleSecretStore::ModuleSecretStore(QStringList moduleFiles, MessageBoxes* messages, QString service,
                                     int readTimeoutMs)
    : m_messages(messages)
    , m_service(std::move(service))
    , m_readTimeoutMs(readTimeoutMs)
    , m_module(std::move(moduleFiles)) {}

ModuleSecretStore::~ModuleSecretStore() = default;

SecretStore* ModuleSecretStore::store() {
    if (m_store)
        return m_store.get();
    // After a failed load this runs again with each request, but the loader answers from its
    // cached result and does not warn twice.
    SecretStoreModule* module = m_module.moduleOrWarnOnce(
        "no secret store", m_messages,
        QStringLiteral("Пароль не сохраняется и не читается: не загружен модуль хранилища паролей."));
    if (!module)
        return nullptr;
    m_store = module->createStore(m_service, m_readTimeoutMs);
    return m_store.get();
}

void ModuleSecretStore::later(std::function<void(SecretStore&)> call, std::function<void()> unavailable) {
    // The program asks at start, before its window shows: the module and the keyring libraries are
    // loaded from the event loop, once the window is up.
    QTimer::singleShot(0, &m_context, [this, call = std::move(call), unavailable = std::move(unavailable)] {
        if (SecretStore* secrets = store())
            call(*secrets);
        else
            unavailable();
    });
}

void ModuleSecretStore::readPassword(const QString& user, ReadDone done) {
    // Both continuations need the same callback, but just one of them runs, so it can move the
    // callback out of the shared holder.
    auto shared = std::make_shared<ReadDone>(std::move(done));
    later([user, shared](SecretStore& secrets) { secrets.readPassword(user, std::move(*shared)); },
          [shared] { (*shared)(std::nullopt); });
}

void ModuleSecretStore::writePassword(const QString& user, const QString& password, Done done) {
    auto shared = std::make_shared<Done>(std::move(done));
    // User and password are captured by value, since the caller's references may be gone when the
    // event loop gets here.
    later([user, password,
           shared](SecretStore& secrets) { secrets.writePassword(user, password, std::move(*shared)); },
          [shared] {
              if (*shared)
                  (*shared)(false);
          });
}

void ModuleSecretStore::removePassword(const QString& user, Done done) {
    auto shared = std::make_shared<Done>(std::move(done));
    later([user, shared](SecretStore& secrets) { secrets.removePassword(user, std::move(*shared)); },
          [shared] {
              // An empty callback is accepted here, for a caller that does not need the outcome.
              if (*shared)
                  (*shared)(false);
          });
}

} // namespace relquill
