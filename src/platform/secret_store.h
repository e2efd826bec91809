#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace relquill {

// The desktop's secret store, for the forum password. Nothing here waits: every answer comes through
// its callback on this thread, later (a store that knows at once may answer inside the call). A store
// that is slow to answer, an unlock prompt the member takes a minute over, answers when it knows, and
// its answer is the true one; a store that never answers never calls back, and nothing waits for it.
class SecretStore {
public:
    using ReadDone = std::function<void(std::optional<QString>)>;
    // True when the store did what was asked (a password that was not there counts as removed).
    using Done = std::function<void(bool)>;

    virtual ~SecretStore() = default;
    // The stored password of a user, or nothing (none stored, the store is unavailable, or it has not
    // answered within the time the store gives a read: the program's start waits on it).
    virtual void readPassword(const QString& user, ReadDone done) = 0;
    // `done` may be empty.
    virtual void writePassword(const QString& user, const QString& password, Done done) = 0;
    virtual void removePassword(const QString& user, Done done) = 0;
};

} // namespace relquill
