#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace relquill {

// windows-1251 that loses no character, for files that other programs read as plain windows-1251.
//
// A character the code page holds is its own byte, exactly as utf8ToCp1251 gives it. A character it
// cannot hold is written as the numeric reference "&#N;" (N its code point in decimal), which is what
// the forum itself receives for such a character. So that reading back is exact, a "&" that the text
// has right before a "#" is written as "&#38;" (the text "&#65;" is stored as "&#38;#65;").
//
// Nothing when the text is not valid UTF-8: such bytes cannot be kept. `badAt` then receives the
// offset of the first byte that is not part of valid UTF-8.
std::optional<std::string> utf8ToCp1251Lossless(std::string_view utf8, std::size_t* badAt = nullptr);

// windows-1251 as a browser sends a form in that code page: the same bytes and references, but a "&"
// stays as typed (the page reads the reply as text) and a byte that is no UTF-8 becomes "?".
std::string utf8ToCp1251AsForm(std::string_view utf8);

// Back to UTF-8. A reference "&#N;" (one to seven decimal digits) becomes character N when N is 38 or
// a Unicode scalar value windows-1251 cannot hold: the only references the writer makes. Every other
// "&#", such as "&#65;" or "&#xE9;" that a member typed into a file of an older program, stays as it
// is.
std::string cp1251LosslessToUtf8(std::string_view bytes);

} // namespace relquill
