#pragma once

#include "core/settings_groups.h"

#include <QString>

#include <functional>
#include <memory>

namespace relquill {

class NamedValues;
class SecretStore;

// Moves settings between config.ini and the named values. The password never goes to config.ini:
// it lives in the desktop's secret store, keyed by the user name; the [net] password key is always
// saved empty. A clear-text password found in an older config.ini is taken over into the secret store.
// Without a user name nothing is kept, so the store is not asked at all. The secret store is never
// waited for: its answers come later, and an answer that comes after this store is gone goes nowhere.
class SettingsStore {
public:
    SettingsStore(NamedValues& values, SecretStore& secrets, QString configPath);

    // Start-up: group A, then group B, then the forum connection (group F). The password is read from
    // the secret store without waiting for it: it is in the named values when `passwordArrived` runs
    // (at once, or later on this thread).
    void loadAtStartUp(std::function<void()> passwordArrived = {});
    // True from that start until the secret store has answered or given up.
    bool passwordPending() const { return m_passwordPending; }
    void load(SettingsGroup group);
    // Failures are silent; the values in memory keep what they hold.
    void save(SettingsGroup group);

    QString configPath() const { return m_configPath; }

    // Called, once a run, when the secret store does not take the password (told when the store says
    // so, however long an unlock prompt took): the password then stays in the named values for this
    // run only and is never written in clear.
    void setPasswordNotStoredHandler(std::function<void()> handler) {
        m_passwordNotStored = std::move(handler);
    }

private:
    void loadPassword();
    void savePassword();
    void emptyPasswordKey();
    void passwordNotStored();
    // `call` wrapped so that it does nothing once this store is gone.
    template <typename... Args>
    std::function<void(Args...)> whileAlive(std::function<void(Args...)> call) const {
        return [alive = std::weak_ptr<int>(m_alive), call = std::move(call)](Args... args) {
            if (!alive.expired())
                call(std::move(args)...);
        };
    }

    NamedValues& m_values;
    SecretStore& m_secrets;
    QString m_configPath;
    QString m_storedUser; // whose password the secret store holds for us
    std::function<void()> m_passwordNotStored;
    bool m_toldPasswordNotStored = false;
    bool m_passwordPending = false;
    std::function<void()> m_passwordArrived;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0); // answers that come after this store go nowhere
};

} // namespace relquill
