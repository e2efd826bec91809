/*
 * Builds a topic title by reading the form's field values and putting them into the section's
 * title mask. The values are read through the named value `index`, which the caller's table shares
 * with the form, so a title with placeholders changes that table.
 */
#include "core/release_title.h"

#include "core/named_values.h"
#include "core/placeholder_substitution.h"
#include "core/release_values.h"

#include <utility>

namespace relquill {

std::vector<std::string> releaseFieldValues(const ReleaseValues& release, NamedValues& named) {
    const std::size_t count = release.fieldIdentifiers().size();
    std::vector<std::string> values;
    values.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // fieldValue() takes no argument and finds its field through `index`, so this must come
        // before each read. Afterwards `index` stays at the last field.
        named.set("index", static_cast<long long>(i));
        values.push_back(release.fieldValue());
    }
    return values;
}

std::size_t substitutionLimit(std::size_t textSize, const std::vector<std::string>& values) {
    std::size_t total = textSize;
    for (const std::string& value : values)
        total += value.size();
    // A text of 20 bytes with 30 bytes of values may grow to 4 * 50 + 1048576 = 1048776 bytes.
    return 4 * total + (std::size_t{1} << 20);
}

std::string releaseTitle(const ReleaseValues& release, NamedValues& named) {
    std::string mask = release.titleMask();
    if (mask.find('%') == std::string::npos)
        return mask; // nothing to put in: no field needs reading
    const std::vector<std::string> values = releaseFieldValues(release, named);
    // Worked out before the call below, which moves the mask away.
    const std::size_t limit = substitutionLimit(mask.size(), values);
    return substitutePlaceholders(std::move(mask), release.fieldIdentifiers(), values, limit);
}

} // namespace relquill
