#pragma once

#include <string_view>

namespace relquill {

// Whether `address` can be a tracker's announce address: http://, https:// or udp:// and something
// after it. The address carries the member's personal key, so whoever checks it never repeats it.
bool isAnnounceAddress(std::string_view address);

// The key under which the address is filed in the secret store, beside the passwords filed under user
// names (forum user names do not start with a blank).
inline constexpr const char* kAnnounceSecretKey = " [torrent] announce";

} // namespace relquill
