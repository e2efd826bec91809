#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace relquill {

// Each byte as two upper-case hexadecimal digits, high half first; "" for "".
std::string hexEncode(std::string_view bytes);

// Forgiving decoding: pairs of 0-9/A-F/a-f from the start; stops without error at the first pair
// holding any other character; a single character left at the end is ignored.
std::string hexDecode(std::string_view hex);

// Strict decoding, for files of the program's own: any character other than 0-9/A-F/a-f, or an odd
// length, gives nothing.
std::optional<std::string> hexDecodeStrict(std::string_view hex);

// A UTF-8 text stored as the hex of its windows-1251 bytes, and back.
std::string hexEncodeText(std::string_view utf8);
std::string hexDecodeText(std::string_view hex);

// The same without loss (cp1251_lossless.h): a character windows-1251 cannot hold goes in as "&#N;".
// Nothing for text that is not valid UTF-8 (`badAt` as there).
std::optional<std::string> hexEncodeTextLossless(std::string_view utf8, std::size_t* badAt = nullptr);
std::string hexDecodeTextLossless(std::string_view hex);

} // namespace relquill
