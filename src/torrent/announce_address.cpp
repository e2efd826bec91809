#include "torrent/announce_address.h"

#include "core/case_fold.h"

namespace relquill {

bool isAnnounceAddress(std::string_view address) {
    if (address.find_first_of(" \t\r\n") != std::string_view::npos)
        return false;
    for (const std::string_view scheme : {"http://", "https://", "udp://"}) {
        if (address.size() > scheme.size() && equalsNoCase(address.substr(0, scheme.size()), scheme))
            return true;
    }
    return false;
}

} // namespace relquill
