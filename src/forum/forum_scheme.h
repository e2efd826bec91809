#pragma once

#include <string>
#include <string_view>

namespace relquill {

class NamedValues;

// Whether the forum is reached over HTTPS: the named value `https` ("1" or "0", from config.ini)
// when it holds anything, else the choice made when the program was configured.
bool forumUsesHttps(const NamedValues& values);

// An address on the forum host that the browser is to open, written with the scheme the forum is
// reached by: "http://HOST" followed by the end, "/", "?" or "#" becomes "https://HOST..." when
// `https` is true. Any other address comes back as it is.
std::string forumAddressForBrowser(std::string_view address, std::string_view forumHost, bool https);

} // namespace relquill
