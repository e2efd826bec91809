/*
 * Turns a field's template and a media file's properties into the field's text. The template is
 * scanned from left to right and cut into pieces, each either literal text or a placeholder's
 * value, which joinTemplatePieces then puts together. A track block runs the same scan over its
 * body for each track and comes back as one placeholder piece. Alongside the text runs a count of
 * the placeholders that gave a value; when it ends at zero, the whole result is dropped.
 */
#include "media/media_template.h"

#include "core/case_fold.h"
#include "media/media_format.h"
#include "media/media_separators.h"

#include <algorithm>
#include <array>

namespace relquill {

namespace {

// Four typed characters, slashes and letters, not the escape codes; the real CR LF is written
// where they are matched.
constexpr std::string_view kLineBreak = "/r/n";

enum class Kind { General, Video, Audio, Text, Unknown };

// Unknown lets the callers handle a misspelt kind in their own way: a placeholder then gives
// nothing, while a block start stays plain text.
Kind kindOf(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, Kind>, 4> kKinds = {
        {{"General", Kind::General}, {"Video", Kind::Video}, {"Audio", Kind::Audio}, {"Text", Kind::Text}}};
    for (const auto& [text, kind] : kKinds) {
        if (equalsNoCase(name, text))
            return kind;
    }
    return Kind::Unknown;
}

// General has no track list, so it shares the null result with Unknown. block() therefore leaves
// "[General|...]" as text, and placeholder() has to deal with General before it calls this.
const std::vector<MediaPart>* tracksOf(const MediaProperties& media, Kind kind) {
    switch (kind) {
    case Kind::Video:
        return &media.video;
    case Kind::Audio:
        return &media.audio;
    case Kind::Text:
        return &media.text;
    case Kind::General:
    case Kind::Unknown:
        break;
    }
    return nullptr;
}

std::string lineBreaks(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text.substr(i, kLineBreak.size()) == kLineBreak) {
            out += "\r\n";
            i += kLineBreak.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

class Expander {
public:
    explicit Expander(const MediaProperties& media)
        : m_media(media) {}

    // Expands `text` with `current` as the part that unqualified parameters come from; counts the
    // placeholders that gave a value into `filled`. Blocks do not nest: inside one, "[" is a plain
    // character, so a template costs its length times the number of tracks at most.
    std::string expand(std::string_view text, const MediaPart& current, int& filled,
                       bool inBlock = false) const {
        std::vector<TemplatePiece> pieces;
        // Neighbouring literal text is gathered into one piece, so "a%%b" becomes a single "a%b"
        // and a literal piece never follows another.
        const auto written = [&pieces](std::string_view piece) {
            if (pieces.empty() || pieces.back().placeholder)
                pieces.push_back({false, {}});
            pieces.back().text += piece;
        };
        std::size_t i = 0;
        while (i < text.size()) {
            const char c = text[i];
            if (c == '%') {
                // Tested before the search for a closing "%", which would otherwise take "%%" for
                // a placeholder with an empty name.
                if (i + 1 < text.size() && text[i + 1] == '%') {
                    written("%");
                    i += 2;
                    continue;
                }
                const std::size_t close = text.find('%', i + 1);
                if (close == std::string_view::npos) { // a lone "%" is just a character
                    written(text.substr(i));
                    break;
                }
                std::string value = placeholder(text.substr(i + 1, close - i - 1), current);
                if (!value.empty())
                    ++filled;
                // An empty value is pushed as well: the joining step has to see the gap to know
                // which separator to drop.
                pieces.push_back({true, std::move(value)});
                i = close + 1;
            } else if (c == '[' && !inBlock && block(text, i, pieces, filled)) {
                continue;
            } else if (text.substr(i, kLineBreak.size()) == kLineBreak) {
                written("\r\n");
                i += kLineBreak.size();
            } else {
                // Plain text up to the next character that may start something.
                const std::size_t next = std::min(text.find_first_of("%[/", i + 1), text.size());
                // The search began at i + 1, so at least one character is taken even when this one
                // is a "[" or "/" that started nothing. Without that the loop would stand still.
                written(text.substr(i, next - i));
                i = next;
            }
        }
        return joinTemplatePieces(pieces);
    }

private:
    // "[Kind|SEP]body[/Kind]" starting at `i`: adds the expansion as one placeholder's value and moves
    // `i` past it; false (and nothing consumed) when the text at `i` is no block start.
    bool block(std::string_view text, std::size_t& i, std::vector<TemplatePiece>& pieces, int& filled) const {
        // In "[Audio|, ]%Format%[/Audio]" with i = 0, bar is 6 and close is 9: the kind is
        // "Audio", the separator ", " and the body starts at 10. In "[b]" no bar comes before the
        // "]", so it is refused.
        const std::size_t bar = text.find('|', i + 1);
        const std::size_t close = text.find(']', i + 1);
        if (bar == std::string_view::npos || close == std::string_view::npos || bar > close)
            return false;
        const Kind kind = kindOf(text.substr(i + 1, bar - i - 1));
        const std::vector<MediaPart>* tracks = tracksOf(m_media, kind);
        if (!tracks)
            return false;
        const std::string separator = lineBreaks(text.substr(bar + 1, close - bar - 1));
        const std::string endMarker = "[/" + std::string(text.substr(i + 1, bar - i - 1)) + "]";
        const std::size_t bodyStart = close + 1;
        std::size_t bodyEnd = text.size();
        std::size_t next = text.size();
        // The end marker is matched without regard to letter case, like the kind names.
        for (std::size_t at = text.find("[/", bodyStart); at != std::string_view::npos;
             at = text.find("[/", at + 1)) {
            if (equalsNoCase(text.substr(at, endMarker.size()), endMarker)) {
                bodyEnd = at;
                next = at + endMarker.size();
                break;
            }
        }
        const std::string_view body = text.substr(bodyStart, bodyEnd - bodyStart);
        std::string out;
        bool first = true;
        for (const MediaPart& track : *tracks) {
            // Counted apart from `filled`, so that a track without values can be left out together
            // with its separator. A %General;...% in the body counts too: when it has a value, it
            // keeps every track in.
            int trackFilled = 0;
            std::string one = expand(body, track, trackFilled, true);
            if (trackFilled == 0)
                continue;
            filled += trackFilled;
            if (!first)
                out += separator;
            out += one;
            first = false;
        }
        pieces.push_back({true, std::move(out)});
        i = next;
        return true;
    }

    // The format is cut off at the last colon before the kind is cut off at the first semicolon:
    // "Video;Duration:time" gives "time", then "Video" and "Duration". Without a semicolon the
    // parameter comes from `current`, which is the general part outside a block and the track
    // inside one.
    std::string placeholder(std::string_view spec, const MediaPart& current) const {
        std::string_view format;
        if (const std::size_t colon = spec.rfind(':'); colon != std::string_view::npos) {
            format = spec.substr(colon + 1);
            spec = spec.substr(0, colon);
        }
        const MediaPart* part = &current;
        if (const std::size_t semicolon = spec.find(';'); semicolon != std::string_view::npos) {
            const Kind kind = kindOf(spec.substr(0, semicolon));
            spec = spec.substr(semicolon + 1);
            if (kind == Kind::General) {
                part = &m_media.general;
            } else if (const std::vector<MediaPart>* tracks = tracksOf(m_media, kind)) {
                part = tracks->empty() ? nullptr : &tracks->front();
            } else {
                part = nullptr;
            }
        }
        if (!part)
            return {};
        const std::string value = part->get(spec);
        if (format.empty())
            return value;
        if (equalsNoCase(format, "size"))
            return formatMediaSizeText(value);
        if (equalsNoCase(format, "time"))
            return formatMediaDurationText(value);
        // An unknown format gives nothing rather than the raw value, so the placeholder counts as
        // one without a value.
        return {};
    }

    // Only a reference: the properties must outlive the Expander.
    const MediaProperties& m_media;
};

} // namespace

bool isMediaReportTemplate(std::string_view mediaTemplate) {
    return equalsNoCase(mediaTemplate, "report");
}

std::string expandMediaTemplate(std::string_view mediaTemplate, const MediaProperties& media) {
    if (isMediaReportTemplate(mediaTemplate))
        return media.report;
    int filled = 0;
    std::string value = Expander(media).expand(mediaTemplate, media.general, filled);
    // Literal text alone is not a result: "Size: %FileSize%" without a FileSize gives "", and so
    // does a template with no placeholder at all.
    return filled > 0 ? value : std::string();
}

} // namespace relquill
