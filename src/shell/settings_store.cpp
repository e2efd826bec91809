#include "shell/settings_store.h"

#include "core/file_io.h"
#include "core/ini_file.h"
#include "core/named_values.h"
#include "platform/secret_store.h"

namespace relquill {

namespace {
constexpr const char* kPassword = "password";
constexpr const char* kUsername = "username";
} // namespace

SettingsStore::SettingsStore(NamedValues& values, SecretStore& secrets, QString configPath)
    : m_values(values)
    , m_secrets(secrets)
    , m_configPath(std::move(configPath)) {}

void SettingsStore::loadAtStartUp(std::function<void()> passwordArrived) {
    m_passwordArrived = std::move(passwordArrived);
    for (const SettingsGroup group : {SettingsGroup::A, SettingsGroup::B, SettingsGroup::F})
        load(group);
}

void SettingsStore::load(SettingsGroup group) {
    loadSettingsGroup(pathFromUtf8(m_configPath.toStdString()), group, m_values);
    if (group == SettingsGroup::A)
        loadPassword();
}

void SettingsStore::emptyPasswordKey() {
    ini::writeString(pathFromUtf8(m_configPath.toStdString()), "net", kPassword, "",
                     NewFileAccess::OwnerOnly);
}

void SettingsStore::loadPassword() {
    const QString user = QString::fromStdString(m_values.text(kUsername));
    const QString clearText = QString::fromStdString(m_values.text(kPassword));
    m_storedUser = user;
    if (!clearText.isEmpty()) {
        // Written by an older version: move it into the secret store and empty the key as soon as the
        // store has it, so the clear text does not wait on disk for the next log-in. Without a user name
        // there is nothing to keep it under: it serves this run only.
        if (user.isEmpty())
            emptyPasswordKey();
        else
            m_secrets.writePassword(user, clearText,
                                    whileAlive(std::function<void(bool)>([this](bool stored) {
                                        if (stored)
                                            emptyPasswordKey();
                                    })));
        return;
    }
    // A password is only ever kept under a user name: without one there is nothing to read, and the
    // store (with the libraries behind it) is not touched at all.
    if (user.isEmpty())
        return;
    m_passwordPending = true;
    m_secrets.readPassword(user, whileAlive(std::function<void(std::optional<QString>)>(
                                     [this, user](std::optional<QString> stored) {
                                         m_passwordPending = false;
                                         // Unless the member has meanwhile typed a password or another
                                         // name of their own.
                                         if (stored && m_values.text(kPassword).empty() &&
                                             QString::fromStdString(m_values.text(kUsername)) == user)
                                             m_values.set(kPassword, stored->toStdString());
                                         if (m_passwordArrived)
                                             m_passwordArrived();
                                     })));
}

void SettingsStore::save(SettingsGroup group) {
    const auto file = pathFromUtf8(m_configPath.toStdString());
    if (group != SettingsGroup::D) {
        saveSettingsGroup(file, group, m_values);
        return;
    }
    savePassword();
    NamedValues withoutPassword;
    withoutPassword.set(kUsername, m_values.get(kUsername));
    withoutPassword.set(kPassword, std::string());
    saveSettingsGroup(file, group, withoutPassword);
}

void SettingsStore::savePassword() {
    const QString user = QString::fromStdString(m_values.text(kUsername));
    const QString password = QString::fromStdString(m_values.text(kPassword));
    if (user != m_storedUser && !m_storedUser.isEmpty())
        m_secrets.removePassword(m_storedUser, {});
    m_storedUser = user;
    if (user.isEmpty())
        return; // nothing is kept without a user name: the password serves this run only
    if (password.isEmpty()) {
        m_secrets.removePassword(user, {});
        return;
    }
    m_secrets.writePassword(user, password, whileAlive(std::function<void(bool)>([this](bool stored) {
                                if (!stored)
                                    passwordNotStored();
                            })));
}

void SettingsStore::passwordNotStored() {
    if (m_toldPasswordNotStored || !m_passwordNotStored)
        return;
    m_toldPasswordNotStored = true;
    m_passwordNotStored();
}

} // namespace relquill
