/*
 * Converts a stored value to text or a whole number on demand, leaving the stored type as it is,
 * and keeps the values in a table keyed by case-folded name.
 */
#include "core/named_values.h"

#include "core/case_fold.h"
#include "core/text.h"

#include <charconv>
#include <cmath>

namespace relquill {

std::string Value::toText() const {
    if (const auto* text = std::get_if<std::string>(&m_data))
        return *text;
    if (const auto* number = std::get_if<long long>(&m_data))
        return std::to_string(*number);
    if (const auto* real = std::get_if<double>(&m_data)) {
        char buffer[64];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, *real);
        return std::string(buffer, result.ptr);
    }
    return {};
}

long long Value::toNumber() const {
    if (const auto* number = std::get_if<long long>(&m_data))
        return *number;
    if (const auto* text = std::get_if<std::string>(&m_data))
        return textToInt(*text);
    if (const auto* real = std::get_if<double>(&m_data)) {
        // Converting a double outside the range of long long is undefined, so NaN, infinities and
        // magnitudes above 9.2e18, just under 2^63, give 0. Otherwise the fraction is cut: -2.7
        // becomes -2.
        if (!std::isfinite(*real) || std::fabs(*real) > 9.2e18)
            return 0;
        return static_cast<long long>(*real);
    }
    return 0;
}

const Value& NamedValues::get(std::string_view name) const {
    // One shared empty value lets get return a reference for an unknown name without adding an
    // entry.
    static const Value kNothing;
    auto it = m_values.find(foldCase(name));
    return it == m_values.end() ? kNothing : it->second;
}

void NamedValues::set(std::string_view name, Value value) {
    m_values[foldCase(name)] = std::move(value);
}

} // namespace relquill
