#include "core/needle_finder.h"

#include <algorithm>

namespace relquill {

namespace {
// Up to this length the library's search costs at most this many comparisons a byte.
constexpr std::size_t kShortNeedle = 32;
} // namespace

NeedleFinder::NeedleFinder(std::string_view needle)
    : m_needle(needle) {
    if (needle.size() <= kShortNeedle)
        return;
    m_border.assign(needle.size(), 0);
    for (std::size_t i = 1, k = 0; i < needle.size(); ++i) {
        while (k > 0 && needle[i] != needle[k])
            k = m_border[k - 1];
        if (needle[i] == needle[k])
            ++k;
        m_border[i] = k;
    }
}

std::size_t NeedleFinder::find(std::string_view text, std::size_t from) {
    if (m_border.empty())
        return text.find(m_needle, from);
    // Between m_unseen and the start of the partial match no occurrence begins.
    const bool goesOn = text.data() == m_text && text.size() == m_textSize && from >= m_unseen &&
                        from <= m_scanned - m_matched;
    if (!goesOn) {
        m_text = text.data();
        m_textSize = text.size();
        m_unseen = m_scanned = from;
        m_matched = 0;
    }
    const std::size_t length = m_needle.size();
    for (std::size_t& i = m_scanned; i < text.size();) {
        std::size_t& k = m_matched;
        if (k == 0) { // nothing matched: the library finds the next first byte fastest
            i = std::min(text.find(m_needle[0], i), text.size());
            if (i == text.size())
                break;
        }
        while (k > 0 && text[i] != m_needle[k])
            k = m_border[k - 1];
        if (text[i] == m_needle[k])
            ++k;
        ++i;
        if (k == length) {
            k = m_border[length - 1];
            m_unseen = i - length + 1;
            return i - length;
        }
    }
    return std::string_view::npos;
}

} // namespace relquill
