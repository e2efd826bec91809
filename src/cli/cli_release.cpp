/*
 * Finds a field's value by the number currently held in `index`, giving an empty string outside
 * the list.
 */
#include "cli/cli_release.h"

#include "core/named_values.h"

namespace relquill {

std::string CliRelease::fieldValue() const {
    const long long index = m_named.number("index");
    if (index < 0 || static_cast<unsigned long long>(index) >= m_release.values.size())
        return {};
    return m_release.values[static_cast<std::size_t>(index)];
}

} // namespace relquill
