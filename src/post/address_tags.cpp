/*
 * Decides when a tag button must ask for an address, what to offer as the answer, and how the
 * answer is written into the post. The first two decisions accept only text that browserAddress
 * returns unchanged, so an address it would have to complete does not count. The typed answer gets
 * no such test; it is only filtered so that it stays inside its tag.
 */
#include "post/address_tags.h"

#include "core/open_checks.h"

namespace relquill {

namespace {

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view kAround = " \t\r\n";
    const std::size_t first = text.find_first_not_of(kAround);
    if (first == std::string_view::npos)
        return {};
    // Both ends are inclusive, hence the + 1: for " a b " first is 1 and last is 3, giving three
    // characters.
    return text.substr(first, text.find_last_not_of(kAround) - first + 1);
}

// http or https as it stands ("www." alone is no address here).
bool isWebAddress(std::string_view text) {
    const std::optional<std::string> address = browserAddress(text);
    return address && *address == text;
}

std::string asText(std::string_view typed) {
    std::string result;
    const std::string_view text = trimmed(typed);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The editor takes U+2028 and U+2029 for line breaks.
        if (text.substr(i, 3) == "\xE2\x80\xA8" || text.substr(i, 3) == "\xE2\x80\xA9") {
            // With the loop's own ++i this skips all three bytes of the separator.
            i += 2;
            continue;
        }
        if (c == '[')
            result += "%5B";
        else if (c == ']')
            result += "%5D";
        else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f)
            result += c;
    }
    return result;
}

} // namespace

bool tagAsksForAddress(std::string_view tag, std::string_view selected) {
    if (tag == "img")
        return selected.empty();
    if (tag == "url")
        return !isWebAddress(trimmed(selected));
    return false;
}

std::optional<std::string> offeredAddress(std::string_view clipboard) {
    const std::string_view address = trimmed(clipboard);
    if (!isWebAddress(address))
        return std::nullopt;
    return std::string(address);
}

std::optional<std::string> addressTagText(std::string_view tag, std::string_view typed,
                                          std::string_view selected) {
    // Tested after filtering, so an answer of nothing but control characters also gives no tag.
    const std::string address = asText(typed);
    if (address.empty())
        return std::nullopt;
    const std::string name(tag);
    if (tag == "url" && !selected.empty())
        return "[url=" + address + "]" + std::string(selected) + "[/url]";
    return "[" + name + "]" + address + "[/" + name + "]";
}

} // namespace relquill
