#include "post/placeholder_substitution.h"

#include "post/block_replace.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <string_view>
#include <tuple>
#include <unordered_map>

namespace relquill {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

std::string literally(std::string text, const std::vector<std::string>& identifiers,
                      const std::vector<std::string>& values, std::size_t limit) {
    std::string placeholder;
    for (std::size_t i = 0; i < identifiers.size(); ++i) {
        placeholder.clear();
        placeholder += '%';
        placeholder += identifiers[i];
        placeholder += '%';
        replaceAllWithin(text, placeholder, values[i], limit);
    }
    return text;
}

bool holdsPercent(const std::vector<std::string>& texts) {
    return std::any_of(texts.begin(), texts.end(),
                       [](const std::string& text) { return text.find('%') != std::string::npos; });
}

// With no "%" in identifiers or values, signs are only ever taken away, and an occurrence of a
// placeholder is always the text between two neighbouring signs. Each such gap is matched with the
// first field, from the current one on, whose identifier it spells; gaps are then replaced in field
// order and, within a field, left to right. Replacing a gap takes its two signs away, so the gaps on
// either side join (with the value between them) into a new gap, which only later fields can match.
//
// Joined gaps only grow, and one longer than the longest identifier can never be matched again, so
// only its length is kept: the walk stays linear in the text and the values however many gaps join
// (keeping every joined text made it quadratic: a long value between many placeholders).
class SignWalk {
public:
    SignWalk(const std::string& text, const std::vector<std::string>& identifiers,
             const std::vector<std::string>& values)
        : m_text(text)
        , m_values(values) {
        for (std::size_t i = 0; i < identifiers.size(); ++i) {
            m_fields[identifiers[i]].push_back(i);
            m_longest = std::max(m_longest, identifiers[i].size());
        }
        for (std::size_t pos = text.find('%'); pos != std::string::npos; pos = text.find('%', pos + 1))
            m_signs.push_back(pos);
        const std::size_t count = m_signs.size();
        m_previous.resize(count);
        m_next.resize(count);
        m_alive.assign(count, true);
        m_joined.assign(count, false);
        m_joinedText.resize(count);
        m_joinedLength.assign(count, 0);
        m_version.assign(count, 0);
        m_span.assign(count, {kNone, kNone});
        for (std::size_t k = 0; k < count; ++k) {
            m_previous[k] = k == 0 ? kNone : k - 1;
            m_next[k] = k + 1 < count ? k + 1 : kNone;
        }
    }

    std::string run() {
        for (std::size_t k = 0; k + 1 < m_signs.size(); ++k)
            schedule(k, kNone);
        while (!m_queue.empty()) {
            const auto [field, sign, version] = m_queue.top();
            m_queue.pop();
            if (!m_alive[sign] || version != m_version[sign] || m_next[sign] == kNone)
                continue;
            replace(sign, field);
        }
        return assemble();
    }

private:
    std::size_t length(std::size_t sign) const {
        return m_joined[sign] ? m_joinedLength[sign] : m_signs[m_next[sign]] - m_signs[sign] - 1;
    }

    // The gap's text; only asked for gaps no longer than the longest identifier.
    std::string_view content(std::size_t sign) const {
        if (m_joined[sign])
            return m_joinedText[sign];
        return std::string_view(m_text).substr(m_signs[sign] + 1, length(sign));
    }

    // Queues the gap that starts at `sign` for the first field after `after` that it spells.
    void schedule(std::size_t sign, std::size_t after) {
        if (length(sign) > m_longest)
            return;
        const auto found = m_fields.find(content(sign));
        if (found == m_fields.end())
            return;
        const std::vector<std::size_t>& fields = found->second;
        const auto field =
            after == kNone ? fields.begin() : std::upper_bound(fields.begin(), fields.end(), after);
        if (field != fields.end())
            m_queue.emplace(*field, sign, m_version[sign]);
    }

    void replace(std::size_t left, std::size_t field) {
        const std::size_t right = m_next[left];
        const std::size_t before = m_previous[left];
        const std::size_t after = m_next[right];
        m_span[left] = {right, field};
        if (before != kNone && after != kNone) {
            const std::size_t joinedLength = length(before) + m_values[field].size() + length(right);
            std::string joined;
            if (joinedLength <= m_longest) {
                joined.reserve(joinedLength);
                joined += content(before);
                joined += m_values[field];
                joined += content(right);
            }
            m_joined[before] = true;
            m_joinedLength[before] = joinedLength;
            m_joinedText[before] = std::move(joined);
        }
        m_alive[left] = m_alive[right] = false;
        if (before != kNone) {
            m_next[before] = after;
            ++m_version[before];
        }
        if (after != kNone)
            m_previous[after] = before;
        if (before != kNone && after != kNone)
            schedule(before, field);
    }

    // The text with every outermost replaced gap, signs included, given as its value.
    std::string assemble() const {
        std::string result;
        std::size_t pos = 0;
        for (std::size_t k = 0; k < m_signs.size(); ++k) {
            const auto [right, field] = m_span[k];
            if (right == kNone || m_signs[k] < pos)
                continue;
            result.append(m_text, pos, m_signs[k] - pos);
            result += m_values[field];
            pos = m_signs[right] + 1;
        }
        result.append(m_text, pos);
        return result;
    }

    const std::string& m_text;
    const std::vector<std::string>& m_values;
    std::unordered_map<std::string_view, std::vector<std::size_t>> m_fields;
    std::size_t m_longest = 0;
    std::vector<std::size_t> m_signs;
    std::vector<std::size_t> m_previous;
    std::vector<std::size_t> m_next;
    std::vector<bool> m_alive;
    std::vector<bool> m_joined;
    std::vector<std::string> m_joinedText; // empty when the joined gap is too long to match
    std::vector<std::size_t> m_joinedLength;
    std::vector<unsigned> m_version;
    std::vector<std::pair<std::size_t, std::size_t>> m_span;
    using Entry = std::tuple<std::size_t, std::size_t, unsigned>; // field, sign, version
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> m_queue;
};

} // namespace

std::string substitutePlaceholders(std::string text, const std::vector<std::string>& identifiers,
                                   const std::vector<std::string>& values, std::size_t limit) {
    if (holdsPercent(identifiers) || holdsPercent(values))
        return literally(std::move(text), identifiers, values, limit);
    std::string result = SignWalk(text, identifiers, values).run();
    if (result.size() > limit && result.size() > text.size())
        return literally(std::move(text), identifiers, values, limit);
    return result;
}

} // namespace relquill
