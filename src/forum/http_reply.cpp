/*
 * Takes one complete HTTP/1.x answer apart into its status, headers and body. parseHttpReply eats
 * a single view from the front: takeLine cuts off the status line, then the header lines up to the
 * empty one, so whatever remains is the body. That rest goes through dechunked for a chunked
 * answer and is otherwise cut to Content-Length. Names are folded as they are stored, which lets
 * the header lookups compare them exactly.
 */
#include "forum/http_reply.h"

#include "core/case_fold.h"
#include "core/text.h"

#include <charconv>

namespace relquill {

namespace {

// Header lines and chunk sizes may hold a stray CR besides blanks.
std::string_view trimmed(std::string_view text) {
    return trimCharacters(text, " \t\r");
}

// The next line (without CR LF) from `text`, moving past it; nothing when no line end follows.
std::optional<std::string_view> takeLine(std::string_view& text) {
    // A lone LF ends no line; without a CR LF `text` stays where it was.
    const std::size_t end = text.find("\r\n");
    if (end == std::string_view::npos)
        return std::nullopt;
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 2);
    return line;
}

std::optional<std::string> dechunked(std::string_view body) {
    std::string out;
    while (true) {
        const std::optional<std::string_view> sizeLine = takeLine(body);
        if (!sizeLine)
            return std::nullopt;
        // Chunk extensions are dropped: "1a;x=1" leaves "1a", 26 bytes. Without a ';' the whole
        // line is kept.
        const std::string_view digits = trimmed(sizeLine->substr(0, sizeLine->find(';')));
        std::size_t size = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), size, 16);
        // The number must fill the text: "5 x" stops at the blank and is refused, as is a size
        // that overflows.
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
            return std::nullopt;
        // The zero chunk ends the body; trailers after it are not read.
        if (size == 0)
            return out;
        // Must come before the cut below, as remove_prefix may not go past the end.
        if (size > body.size())
            return std::nullopt;
        out.append(body.substr(0, size));
        body.remove_prefix(size);
        if (!body.starts_with("\r\n"))
            return std::nullopt;
        body.remove_prefix(2);
    }
}

} // namespace

std::optional<std::string> HttpReply::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

std::string HttpReply::charset() const {
    const std::string type = foldCase(header("content-type").value_or(""));
    const std::size_t at = type.find("charset=");
    if (at == std::string::npos)
        return {};
    std::string_view value = std::string_view(type).substr(at + 8);
    value = value.substr(0, value.find(';'));
    value = trimmed(value);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

std::optional<HttpReply> parseHttpReply(std::string_view bytes) {
    HttpReply reply;
    const std::optional<std::string_view> statusLine = takeLine(bytes);
    if (!statusLine || !statusLine->starts_with("HTTP/1."))
        return std::nullopt;
    const std::size_t space = statusLine->find(' ');
    if (space == std::string_view::npos)
        return std::nullopt;
    // At most three characters after the first blank: "HTTP/1.1 200 OK" gives 200. With nothing
    // after the blank from_chars reports an error.
    const std::string_view code = statusLine->substr(space + 1, 3);
    const auto [end, error] = std::from_chars(code.data(), code.data() + code.size(), reply.status);
    if (error != std::errc() || end != code.data() + code.size())
        return std::nullopt;

    while (true) {
        const std::optional<std::string_view> line = takeLine(bytes);
        if (!line)
            return std::nullopt;
        if (line->empty())
            break;
        const std::size_t colon = line->find(':');
        if (colon == std::string_view::npos)
            continue;
        reply.headers.emplace_back(foldCase(trimmed(line->substr(0, colon))),
                                   std::string(trimmed(line->substr(colon + 1))));
    }

    // Chunked framing wins over a Content-Length given beside it.
    if (foldCase(reply.header("transfer-encoding").value_or("")).find("chunked") != std::string::npos) {
        std::optional<std::string> body = dechunked(bytes);
        if (!body)
            return std::nullopt;
        reply.body = std::move(*body);
        return reply;
    }
    std::size_t length = bytes.size();
    if (const std::optional<std::string> declared = reply.header("content-length")) {
        std::size_t value = 0;
        const auto [lengthEnd, lengthError] =
            std::from_chars(declared->data(), declared->data() + declared->size(), value);
        // The length can only shrink: 10 declared with 4 bytes present keeps 4, and a malformed
        // number is ignored.
        if (lengthError == std::errc() && lengthEnd == declared->data() + declared->size() && value < length)
            length = value;
    }
    reply.body = std::string(bytes.substr(0, length));
    return reply;
}

} // namespace relquill
