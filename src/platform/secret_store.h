#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace relquill {

// The desktop's secret store, for the forum password. Every call returns within a few seconds even
// when the store is missing, locked or never answers.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    // The stored password of a user, or nothing (none stored, or the store is unavailable).
    virtual std::optional<QString> readPassword(const QString& user) = 0;
    // The same without waiting: `done` runs later on this thread (or at once, when the answer is known
    // at once) with what readPassword would give, at the latest once the store's time is up.
    virtual void readPasswordLater(const QString& user, std::function<void(std::optional<QString>)> done) = 0;
    virtual bool writePassword(const QString& user, const QString& password) = 0;
    virtual bool removePassword(const QString& user) = 0;
};

} // namespace relquill
