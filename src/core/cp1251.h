#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace relquill {

// The windows-1251 code page, the only 8-bit encoding the program meets at its edges (data files,
// release files, HTTP bytes, chat frames). Inside the program every text is UTF-8.

// windows-1251 bytes to UTF-8. Every byte has a character (0x98, unassigned, maps to U+0098 so that
// any byte string survives a round trip).
std::string cp1251ToUtf8(std::string_view bytes);

// UTF-8 to windows-1251 bytes. A character windows-1251 cannot hold, and every byte that is not part
// of valid UTF-8, becomes "?". With `stopAtZero` the conversion ends at the first zero byte.
std::string utf8ToCp1251(std::string_view utf8, bool stopAtZero = false);

// The code point windows-1251 gives a byte.
char32_t cp1251ToCodePoint(unsigned char byte);
// The byte windows-1251 gives a code point; nothing for a character the code page cannot hold.
std::optional<unsigned char> codePointToCp1251(char32_t codePoint);

// Decodes one UTF-8 sequence at `pos`; returns the code point and advances `pos`. An invalid byte
// gives U+FFFD and advances by one.
char32_t decodeUtf8(std::string_view utf8, std::size_t& pos);
void appendUtf8(std::string& out, char32_t codePoint);

// Number of code points in a UTF-8 text (invalid bytes count one each).
std::size_t utf8Length(std::string_view utf8);
// The first `count` code points of a UTF-8 text.
std::string_view utf8Left(std::string_view utf8, std::size_t count);

} // namespace relquill
