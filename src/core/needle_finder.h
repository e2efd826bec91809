#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace relquill {

// Finds one needle in a text, left to right, in time linear in the two together however they repeat
// themselves. std::string_view::find compares the whole needle at every place its first byte occurs,
// which a text of near-copies of a long needle (what a table that feeds on itself makes) turns
// quadratic. Short needles take the library's search, which is faster for them.
class NeedleFinder {
public:
    explicit NeedleFinder(std::string_view needle);

    // The first occurrence in `text` starting at or after `from`, or npos. Asking again with `from`
    // one past the last occurrence (overlapping ones) or at its end, in the same unchanged text, goes on
    // where the search stopped.
    std::size_t find(std::string_view text, std::size_t from = 0);

    std::size_t size() const { return m_needle.size(); }

private:
    std::string_view m_needle;
    std::vector<std::size_t> m_border; // the failure function, for long needles only
    // Where the last search stopped in which text: bytes before m_scanned are done, and the last
    // m_matched of them spell the needle's start; every occurrence before m_unseen has been told.
    const char* m_text = nullptr;
    std::size_t m_textSize = 0;
    std::size_t m_unseen = 0;
    std::size_t m_scanned = 0;
    std::size_t m_matched = 0;
};

} // namespace relquill
