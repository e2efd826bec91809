#pragma once

// An environment variable set (or unset) for one test and put back as it was.
#include <cstdlib>
#include <optional>
#include <string>

namespace relquill::test {

class VariableGuard {
public:
    VariableGuard(const char* name, const std::optional<std::string>& value)
        : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        set(value);
    }
    ~VariableGuard() { set(m_old); }
    VariableGuard(const VariableGuard&) = delete;
    VariableGuard& operator=(const VariableGuard&) = delete;

    void set(const std::optional<std::string>& value) {
        if (value)
            ::setenv(m_name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

} // namespace relquill::test
