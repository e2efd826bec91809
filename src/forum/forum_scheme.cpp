/*
 * Decides whether the forum is reached over HTTPS and rewrites browser addresses on the forum host
 * to match.
 */
#include "forum/forum_scheme.h"

#include "core/case_fold.h"
#include "core/named_values.h"
#include "relquill/build_config.h"

namespace relquill {

bool forumUsesHttps(const NamedValues& values) {
    // An empty text counts as unset, so a blank setting falls back to the build's choice instead
    // of being read as a number.
    const Value& https = values.get("https");
    if (https.isEmpty() || (https.isText() && https.toText().empty()))
        return build::kForumHttps;
    return https.toNumber() != 0;
}

std::string forumAddressForBrowser(std::string_view address, std::string_view forumHost, bool https) {
    constexpr std::string_view kPlain = "http://";
    // The length check also keeps both substr calls below within the address.
    if (!https || forumHost.empty() || address.size() < kPlain.size() + forumHost.size())
        return std::string(address);
    // Scheme and host name are not case-sensitive in an address.
    if (foldCase(address.substr(0, kPlain.size())) != kPlain ||
        foldCase(address.substr(kPlain.size(), forumHost.size())) != foldCase(forumHost))
        return std::string(address);
    const std::string_view rest = address.substr(kPlain.size() + forumHost.size());
    if (!rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#')
        return std::string(address); // another host that merely starts with the forum's name
    // Only the scheme changes; the host keeps its spelling. A port stops the rewrite, since ":" is
    // not an accepted follower.
    return "https://" + std::string(address.substr(kPlain.size()));
}

} // namespace relquill
