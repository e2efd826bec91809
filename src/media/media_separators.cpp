#include "media/media_separators.h"

#include <algorithm>
#include <string_view>

namespace relquill {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool isMark(char c) {
    return c == ',' || c == ';' || c == '/' || c == '|' || c == '-';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Where the separator of a text between two placeholders lies: [start, end), or start kNone for none.
struct Separator {
    std::size_t start = kNone;
    std::size_t end = kNone;
};

Separator separatorIn(std::string_view text) {
    if (text.find_first_of("\r\n") != kNone)
        return {};
    Separator found;
    for (std::size_t i = 0; i < text.size();) {
        if (!isMark(text[i]) && !isBlank(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        bool mark = false;
        for (; end < text.size() && (isMark(text[end]) || isBlank(text[end])); ++end)
            mark = mark || isMark(text[end]);
        if (mark && (end == text.size() || isBlank(text[end - 1])))
            found = {i, end};
        i = end;
    }
    if (found.start == kNone && !text.empty() && text.find_first_not_of(" \t") == kNone)
        found = {0, text.size()};
    return found;
}

// Placeholders joined without a separator, with the text around them up to the separators.
struct Item {
    std::string text;
    bool filled = false;
    std::string separatorAfter;
};

} // namespace

std::string joinTemplatePieces(const std::vector<TemplatePiece>& pieces) {
    std::size_t first = kNone;
    std::size_t last = kNone;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].placeholder) {
            first = first == kNone ? i : first;
            last = i;
        }
    }
    std::string out;
    if (first == kNone) {
        for (const TemplatePiece& piece : pieces)
            out += piece.text;
        return out;
    }
    for (std::size_t i = 0; i < first; ++i)
        out += pieces[i].text;

    std::vector<Item> items(1);
    std::string gap; // the text since the last placeholder
    for (std::size_t i = first; i <= last; ++i) {
        const TemplatePiece& piece = pieces[i];
        if (!piece.placeholder) {
            gap += piece.text;
            continue;
        }
        if (i != first) {
            const Separator separator = separatorIn(gap);
            if (separator.start == kNone) {
                items.back().text += gap;
            } else {
                items.back().text += gap.substr(0, separator.start);
                items.back().separatorAfter = gap.substr(separator.start, separator.end - separator.start);
                items.push_back({gap.substr(separator.end), false, {}});
            }
            gap.clear();
        }
        items.back().text += piece.text;
        items.back().filled = items.back().filled || !piece.text.empty();
    }

    // After the last placeholder, its unit (" fps") is its own; a bracket or a line break and what
    // follows belong to the whole.
    std::string after;
    for (std::size_t i = last + 1; i < pieces.size(); ++i)
        after += pieces[i].text;
    const std::size_t unitEnd = std::min(after.find_first_of("[](){}<>\r\n"), after.size());
    items.back().text += after.substr(0, unitEnd);

    const std::string* separator = nullptr; // after the last item taken
    for (const Item& item : items) {
        if (!item.filled)
            continue;
        if (separator)
            out += *separator;
        out += item.text;
        separator = &item.separatorAfter;
    }
    return out + after.substr(unitEnd);
}

} // namespace relquill
