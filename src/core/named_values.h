#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

namespace relquill {

// One value of the program-wide table: nothing, a whole number, a text or a real number.
class Value {
public:
    Value() = default;
    Value(long long number)
        : m_data(number) {}
    Value(int number)
        : m_data(static_cast<long long>(number)) {}
    Value(std::string text)
        : m_data(std::move(text)) {}
    Value(const char* text)
        : m_data(std::string(text)) {}
    Value(double real)
        : m_data(real) {}

    bool isEmpty() const { return std::holds_alternative<std::monostate>(m_data); }
    bool isNumber() const { return std::holds_alternative<long long>(m_data); }
    bool isText() const { return std::holds_alternative<std::string>(m_data); }
    bool isReal() const { return std::holds_alternative<double>(m_data); }

    // The value as text: a number in decimal, a real number in its shortest decimal form, nothing as "".
    std::string toText() const;
    // The value as a whole number: texts go through textToInt, reals are truncated, nothing is 0.
    long long toNumber() const;

    bool operator==(const Value&) const = default;

private:
    std::variant<std::monostate, long long, std::string, double> m_data;
};

// The program-wide table of named values. Names match without regard to letter case; a name nobody
// has set reads as nothing. Setting a value notifies nobody: readers read when they need it.
class NamedValues {
public:
    const Value& get(std::string_view name) const;
    void set(std::string_view name, Value value);

    std::string text(std::string_view name) const { return get(name).toText(); }
    long long number(std::string_view name) const { return get(name).toNumber(); }

private:
    std::unordered_map<std::string, Value> m_values;
};

} // namespace relquill
