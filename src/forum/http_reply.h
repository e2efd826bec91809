#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace relquill {

// One HTTP/1.1 answer taken apart: its status, its headers and its body with any chunked framing
// removed. The forum's pages are read from the body; headers tell the charset and a redirect.
struct HttpReply {
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers; // names in lower case, values trimmed
    std::string body;

    // The first header of that (lower-case) name.
    std::optional<std::string> header(std::string_view name) const;
    // The charset parameter of Content-Type, in lower case; "" when none is given.
    std::string charset() const;
};

// Nothing for bytes that are not an HTTP answer (no status line, no end of the head, a chunked body
// whose framing is broken). A body shorter than its Content-Length is taken as it stands.
std::optional<HttpReply> parseHttpReply(std::string_view bytes);

} // namespace relquill
