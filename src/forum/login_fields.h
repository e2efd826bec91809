#pragma once

#include <QString>

namespace relquill {

// The two edit fields of the login window, read by the Forum session at the moment it builds the
// log-in submission (not when the log-in starts).
class LoginFields {
public:
    virtual ~LoginFields() = default;
    virtual QString userName() const = 0;
    virtual QString password() const = 0;
};

} // namespace relquill
