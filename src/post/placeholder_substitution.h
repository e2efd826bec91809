#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace relquill {

// Field by field over the whole text, every "%" + identifier + "%" becomes the field's value, each
// field's replacement scanning left to right and resuming after what it inserted. So a value may bring
// in (or, with the text around it, spell) the placeholder of a later field, which is filled in its
// turn, while an earlier field's placeholder stays as written. A field whose replacement would make
// the text longer than `limit` is left out.
//
// Done literally that is one pass over the text per field; when no identifier and no value holds a
// "%", the same result comes from one walk over the text's "%" signs.
std::string substitutePlaceholders(std::string text, const std::vector<std::string>& identifiers,
                                   const std::vector<std::string>& values, std::size_t limit);

} // namespace relquill
