#pragma once

#include <string>
#include <string_view>

namespace relquill {

// The forum's tracker search, opened in the member's browser: the typed words become one address.

// The keywords part of the address: spaces trimmed from both ends (only spaces: tabs stay), the
// remaining spaces turned into "+", then every UTF-8 byte outside "A-Z a-z 0-9 _ * - ." written as
// "%XX". So the words reach the forum joined by literal plus signs (%2B), as its search expects.
std::string encodeSearchKeywords(std::string_view typedUtf8);

// "http://" + host + the search path + the encoded keywords + the fixed tail of search options.
std::string trackerSearchAddress(std::string_view forumHost, std::string_view typedUtf8);

} // namespace relquill
