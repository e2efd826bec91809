/*
 * Expands a field's template in a single pass from left to right, appending to `out`. Inserted
 * values are not scanned again, so a file name containing "%size%" stays as it is.
 */
#include "torrent/torrent_template.h"

#include "core/case_fold.h"
#include "media/media_format.h"

namespace relquill {

namespace {

constexpr std::string_view kLineBreak = "/r/n";

// Line breaks go only between entries, so the list does not end with one. A single file has an
// empty path and is listed by the torrent's name.
std::string fileList(const TorrentContent& content) {
    std::string list;
    for (const ContentFile& file : content.files) {
        if (!list.empty())
            list += "\r\n";
        list += (file.path.empty() ? content.name : file.path) + " (" + formatMediaSize(file.size) + ")";
    }
    return list;
}

std::string upperHex(std::string_view hex) {
    std::string upper(hex);
    for (char& c : upper)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

} // namespace

std::string expandTorrentTemplate(std::string_view torrentTemplate, const TorrentContent& content,
                                  std::string_view infoHash) {
    std::string out;
    std::size_t pos = 0;
    while (pos < torrentTemplate.size()) {
        if (torrentTemplate.substr(pos).starts_with(kLineBreak)) {
            out += "\r\n";
            pos += kLineBreak.size();
            continue;
        }
        const char c = torrentTemplate[pos];
        // A "%" with no other after it leaves `end` at npos, and is copied like any plain
        // character.
        const std::size_t end = c == '%' ? torrentTemplate.find('%', pos + 1) : std::string_view::npos;
        if (end == std::string_view::npos) {
            out += c;
            ++pos;
            continue;
        }
        const std::string_view name = torrentTemplate.substr(pos + 1, end - pos - 1);
        if (name.empty())
            out += '%';
        else if (equalsNoCase(name, "size"))
            out += formatMediaSize(content.totalSize);
        else if (equalsNoCase(name, "files"))
            out += std::to_string(content.files.size());
        else if (equalsNoCase(name, "list"))
            out += fileList(content);
        else if (equalsNoCase(name, "infohash"))
            out += upperHex(infoHash);
        else {
            // Moves on by one character, not past `end`, since the closing "%" may open a real
            // placeholder. In "50% of %size%" the first name read is " of "; its "%" is copied,
            // and the scan then still finds %size%.
            out += c; // not a placeholder: the "%" stays and the text after it is read on
            ++pos;
            continue;
        }
        pos = end + 1;
    }
    return out;
}

} // namespace relquill
