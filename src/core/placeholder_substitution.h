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
// Done literally that is one pass over the text per field, which is how a section with a "%" in an
// identifier is done, within a work budget of 64 passes over the text and the values and 16 Mi (fields past
// it are left out); a value with a "%" is done so too while it stays within 4 passes and 16 Mi. Otherwise the
// same result comes from one walk over the text's "%" signs, linear in the text, the values and the
// replacements made; values that feed each other replacements without end draw on a work budget of 16 steps
// per character of text and values (and 1 Mi), and a field that would pass it is left out.
std::string substitutePlaceholders(std::string text, const std::vector<std::string>& identifiers,
                                   const std::vector<std::string>& values, std::size_t limit);

// The same result by the walk over the "%" signs alone, whatever the values hold; for identifiers
// without "%" only.
std::string substituteByWalk(const std::string& text, const std::vector<std::string>& identifiers,
                             const std::vector<std::string>& values, std::size_t limit);

} // namespace relquill
