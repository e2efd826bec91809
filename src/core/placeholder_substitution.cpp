#include "core/placeholder_substitution.h"

#include "core/block_replace.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <string_view>
#include <tuple>
#include <unordered_map>

namespace relquill {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);
// Passes over the text and the values (besides 16 Mi) that field-by-field work may take: when that is
// the only way, and when it is merely tried before the walk.
constexpr std::size_t kLiteralPasses = 64;
constexpr std::size_t kTriedPasses = 4;

// One pass over the whole text per field, each drawing the text's length from a work budget of
// `passes` over the text and the values and 16 Mi. False when the budget ran out before the last field:
// `text` then holds the fields done so far.
bool literally(std::string& text, const std::vector<std::string>& identifiers,
               const std::vector<std::string>& values, std::size_t limit, std::size_t passes) {
    std::size_t inputSize = text.size();
    for (const std::string& value : values)
        inputSize += value.size();
    // Scanning a few megabytes takes milliseconds; values that double the text field by field reach
    // the size limit within that, as a walk with a step per replacement would not.
    constexpr std::size_t kFloor = std::size_t{16} << 20;
    std::size_t budget = passes * inputSize + kFloor;
    std::string placeholder;
    for (std::size_t i = 0; i < identifiers.size(); ++i) {
        if (text.size() > budget)
            return false;
        budget -= text.size();
        placeholder.clear();
        placeholder += '%';
        placeholder += identifiers[i];
        placeholder += '%';
        replaceAllWithin(text, placeholder, values[i], limit);
    }
    return true;
}

bool holdsPercent(const std::vector<std::string>& texts) {
    return std::any_of(texts.begin(), texts.end(),
                       [](const std::string& text) { return text.find('%') != std::string::npos; });
}

// With no "%" in the identifiers, an occurrence of a placeholder is always the text between two
// neighbouring signs: a gap. The walk keeps the text as a chain of signs, each followed by its gap (a
// list of pieces of the template and the values), and matches each gap with the first field, from the
// current one on, whose identifier it spells. Fields then take their turn in order: within a field the
// matching gaps are replaced left to right, a gap that shares its left sign with one just replaced
// being gone. A replaced gap takes its two signs away and puts the value's pieces and signs in their
// place; the gaps this makes or joins are matched with later fields only, as a left-to-right pass over
// the whole text would never look at them again for the same field.
//
// Gaps only ever join, and one longer than the longest identifier can never be matched again, so only
// its length is kept and its text is never built: the work is linear in the text, the values and the
// replacements made. Values that bring in placeholders of later fields can make many replacements of
// a short text; those draw on a work budget, and a field that would pass it is left out, as is one
// whose replacements would make the text longer than the limit.
class GapWalk {
public:
    GapWalk(const std::string& text, const std::vector<std::string>& identifiers,
            const std::vector<std::string>& values, std::size_t limit)
        : m_values(values)
        , m_limit(limit)
        , m_total(text.size()) {
        std::size_t valueSizes = 0;
        for (std::size_t i = 0; i < identifiers.size(); ++i) {
            m_fields[identifiers[i]].push_back(i);
            m_longest = std::max(m_longest, identifiers[i].size());
            valueSizes += values[i].size();
        }
        m_identifierSizes.reserve(identifiers.size());
        for (const std::string& identifier : identifiers)
            m_identifierSizes.push_back(identifier.size());
        m_budget = kWorkPerCharacter * (text.size() + valueSizes + identifiers.size()) + kWorkFloor;
        // Room for the signs of the text and as many again from values, without a copy on the way.
        reserve(2 * (static_cast<std::size_t>(std::count(text.begin(), text.end(), '%')) + 1));
        const std::string_view all = text;
        std::size_t begin = 0;
        for (std::size_t sign = all.find('%');; sign = all.find('%', begin)) {
            const std::size_t end = sign == std::string_view::npos ? all.size() : sign;
            addSign(all.substr(begin, end - begin)); // the first one stands for the start of the text
            if (sign == std::string_view::npos)
                break;
            begin = sign + 1;
        }
        for (std::size_t k = 0; k < m_next.size(); ++k) {
            m_previous[k] = k == 0 ? kNone : k - 1;
            m_next[k] = k + 1 < m_next.size() ? k + 1 : kNone;
        }
        for (std::size_t k = 1; k < m_next.size(); ++k)
            schedule(k, kNone);
    }

    std::string run() {
        std::vector<std::size_t> pending;
        std::vector<std::size_t> planned;
        while (!m_queue.empty()) {
            const std::size_t field = std::get<0>(m_queue.top());
            pending.clear();
            while (!m_queue.empty() && std::get<0>(m_queue.top()) == field) {
                const auto [ignored, sign, version] = m_queue.top();
                m_queue.pop();
                if (m_alive[sign] && version == m_version[sign] && m_next[sign] != kNone &&
                    m_pending[sign] != field) {
                    m_pending[sign] = field;
                    pending.push_back(sign);
                }
            }
            plan(field, pending, planned);
            if (affordable(field, planned.size())) {
                for (const std::size_t sign : planned)
                    replace(sign, field);
            } else {
                for (const std::size_t sign : pending)
                    schedule(sign, field); // a later field of the same name may still fit
            }
            for (const std::size_t sign : pending)
                m_pending[sign] = kNone;
        }
        return assemble();
    }

private:
    static constexpr std::size_t kWorkPerCharacter = 16;
    static constexpr std::size_t kWorkFloor = std::size_t{1} << 20;

    struct Piece {
        std::string_view text;
        std::size_t next = kNone;
    };
    struct Pieces {
        std::size_t head = kNone;
        std::size_t tail = kNone;
    };

    void reserve(std::size_t signs) {
        for (auto* perSign : {&m_previous, &m_next, &m_pending, &m_length})
            perSign->reserve(signs);
        m_alive.reserve(signs);
        m_version.reserve(signs);
        m_gap.reserve(signs);
        m_pieces.reserve(signs);
    }

    std::size_t addSign(std::string_view gap) {
        const std::size_t sign = m_next.size();
        m_previous.push_back(kNone);
        m_next.push_back(kNone);
        m_alive.push_back(true);
        m_version.push_back(0);
        m_pending.push_back(kNone);
        m_length.push_back(0);
        m_gap.emplace_back();
        append(sign, gap);
        return sign;
    }

    void append(std::size_t sign, std::string_view text) {
        if (text.empty())
            return; // no empty pieces: a gap no longer than an identifier has few of them
        m_pieces.push_back({text, kNone});
        append(sign, Pieces{m_pieces.size() - 1, m_pieces.size() - 1}, text.size());
    }

    void append(std::size_t sign, Pieces more, std::size_t length) {
        m_length[sign] += length;
        if (more.head == kNone)
            return;
        Pieces& gap = m_gap[sign];
        if (gap.tail == kNone)
            gap.head = more.head;
        else
            m_pieces[gap.tail].next = more.head;
        gap.tail = more.tail;
    }

    // The gap's text; only asked for gaps no longer than the longest identifier.
    std::string_view content(std::size_t sign) {
        m_scratch.clear();
        for (std::size_t piece = m_gap[sign].head; piece != kNone; piece = m_pieces[piece].next)
            m_scratch += m_pieces[piece].text;
        return m_scratch;
    }

    // Queues the gap that starts at `sign` for the first field after `after` that it spells.
    void schedule(std::size_t sign, std::size_t after) {
        if (sign == 0 || m_next[sign] == kNone || m_length[sign] > m_longest)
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

    // The gaps a left-to-right pass would replace: in a run of neighbouring matches (each sharing a
    // sign with the next), the first, the third and so on.
    void plan(std::size_t field, const std::vector<std::size_t>& pending, std::vector<std::size_t>& planned) {
        planned.clear();
        for (std::size_t start : pending) {
            if (m_pending[start] != field)
                continue; // already part of a run
            while (m_previous[start] != kNone && m_pending[m_previous[start]] == field)
                start = m_previous[start];
            bool take = true;
            for (std::size_t sign = start; sign != kNone && m_pending[sign] == field; sign = m_next[sign]) {
                if (take)
                    planned.push_back(sign);
                m_pending[sign] = kDone;
                take = !take;
            }
        }
    }

    bool affordable(std::size_t field, std::size_t count) {
        const std::size_t removed = count * (m_identifierSizes[field] + 2);
        const std::size_t added = count * m_values[field].size();
        const std::size_t total = m_total - removed + added;
        const std::size_t work = count * (1 + signsOf(field).size());
        if ((total > m_limit && total > m_total) || work > m_budget)
            return false;
        m_total = total;
        m_budget -= work;
        return true;
    }

    const std::vector<std::size_t>& signsOf(std::size_t field) {
        const auto [found, added] = m_valueSigns.try_emplace(field);
        if (added) {
            const std::string& value = m_values[field];
            for (std::size_t pos = value.find('%'); pos != std::string::npos; pos = value.find('%', pos + 1))
                found->second.push_back(pos);
        }
        return found->second;
    }

    void replace(std::size_t left, std::size_t field) {
        const std::size_t right = m_next[left];
        const std::size_t before = m_previous[left];
        const std::size_t after = m_next[right];
        m_alive[left] = m_alive[right] = false;
        const std::string_view value = m_values[field];
        const std::vector<std::size_t>& signs = signsOf(field);

        // The value's text up to its first sign joins the gap before; its last gap joins the one after.
        ++m_version[before];
        append(before, value.substr(0, signs.empty() ? value.size() : signs.front()));
        std::size_t last = before;
        std::size_t firstNew = m_next.size();
        for (std::size_t k = 0; k < signs.size(); ++k) {
            const std::size_t end = k + 1 < signs.size() ? signs[k + 1] : value.size();
            const std::size_t sign = addSign(value.substr(signs[k] + 1, end - signs[k] - 1));
            m_previous[sign] = last;
            m_next[last] = sign;
            last = sign;
        }
        append(last, m_gap[right], m_length[right]);
        m_next[last] = after;
        if (after != kNone)
            m_previous[after] = last;

        schedule(before, field);
        for (; firstNew < m_next.size(); ++firstNew)
            schedule(firstNew, field);
    }

    std::string assemble() const {
        std::string result;
        result.reserve(m_total);
        for (std::size_t sign = 0; sign != kNone; sign = m_next[sign]) {
            if (sign != 0)
                result += '%';
            for (std::size_t piece = m_gap[sign].head; piece != kNone; piece = m_pieces[piece].next)
                result += m_pieces[piece].text;
        }
        return result;
    }

    static constexpr std::size_t kDone = kNone - 1;

    const std::vector<std::string>& m_values;
    std::size_t m_limit;
    std::size_t m_total; // the text's length as it stands
    std::size_t m_budget = 0;
    std::unordered_map<std::string_view, std::vector<std::size_t>> m_fields;
    std::vector<std::size_t> m_identifierSizes;
    std::size_t m_longest = 0;
    std::unordered_map<std::size_t, std::vector<std::size_t>> m_valueSigns;
    std::vector<Piece> m_pieces;
    // Per sign; sign 0 stands for the start of the text and is never replaced.
    std::vector<std::size_t> m_previous;
    std::vector<std::size_t> m_next;
    std::vector<bool> m_alive;
    std::vector<unsigned> m_version;
    std::vector<std::size_t> m_pending; // the field whose turn it is, while the gap waits for it
    std::vector<std::size_t> m_length;
    std::vector<Pieces> m_gap;
    std::string m_scratch;
    using Entry = std::tuple<std::size_t, std::size_t, unsigned>; // field, sign, version
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> m_queue;
};

} // namespace

std::string substitutePlaceholders(std::string text, const std::vector<std::string>& identifiers,
                                   const std::vector<std::string>& values, std::size_t limit) {
    // An identifier holding "%" spans several gaps: such a section is taken literally, field by field,
    // and a hostile one of thousands of fields has its later fields left out.
    if (holdsPercent(identifiers)) {
        literally(text, identifiers, values, limit, kLiteralPasses);
        return text;
    }
    // A few fields are done fastest field by field, a value's signs and all; the walk takes over
    // when that would cost more than a bounded number of passes.
    if (holdsPercent(values)) {
        std::string done = text;
        if (literally(done, identifiers, values, limit, kTriedPasses))
            return done;
    }
    return substituteByWalk(text, identifiers, values, limit);
}

std::string substituteByWalk(const std::string& text, const std::vector<std::string>& identifiers,
                             const std::vector<std::string>& values, std::size_t limit) {
    return GapWalk(text, identifiers, values, limit).run();
}

} // namespace relquill
