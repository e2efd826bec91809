#pragma once

#include <string>
#include <string_view>

namespace relquill {

// Whether `text` is well-formed UTF-8 (no stray bytes, overlong forms or surrogates).
bool isValidUtf8(std::string_view text);

// Text that came from outside (names of files in a shared folder, names inside a release) made fit
// for a terminal, where a control character could move the cursor, rewrite a line or change the
// terminal's settings. C0 controls and DEL become "\n", "\r", "\t" or "\x1b"; C1 controls "\u009b";
// a byte that is not part of valid UTF-8 "\xff". Everything else, backslashes too, stays as it is, so
// text that needs no escape is unchanged and escaping twice changes nothing more.
std::string terminalSafe(std::string_view text);

} // namespace relquill
