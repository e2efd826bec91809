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
// Done literally that is one pass over the text per field. Unless an identifier holds a "%", the same
// result comes from one walk over the text's "%" signs, linear in the text, the values and the
// replacements made; values that feed each other replacements without end draw on a work budget of 16
// steps per character of text and values (and 1 Mi), and a field that would pass it is left out.
std::string substitutePlaceholders(std::string text, const std::vector<std::string>& identifiers,
                                   const std::vector<std::string>& values, std::size_t limit);

} // namespace relquill
