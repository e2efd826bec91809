/*
 * Checks the tags of a post in two passes over its tokens: the first gathers closing words the
 * forum does not know, the second judges each tag. Known opening tags that need closing wait on a
 * stack, where entries of the same name are chained by index, so a closing tag finds its partner
 * without a search. Entries closed out of order are only marked and are popped once they reach the
 * top, which keeps the work linear. At the end the unclosed tags join the other problems, and the
 * list is sorted, cut and given lines and columns.
 */
#include "post/bbcode_check.h"

#include "core/case_fold.h"
#include "core/text.h"
#include "post/bbcode_tags.h"
#include "post/bbcode_tokens.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace relquill {

namespace {

constexpr std::size_t kLongestWord = 16;
constexpr std::size_t kLongestShownTag = 40; // code points of a tag quoted in a message
constexpr std::size_t kNoEntry = std::numeric_limits<std::size_t>::max();
// Ids are used as vector indexes, so a negative value cannot be mistaken for a known tag.
constexpr int kRemoved = -2;

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isWord(std::string_view name) {
    if (name.empty() || name.size() > kLongestWord || !isAsciiLetter(name[0]))
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return isAsciiLetter(c) || (c >= '0' && c <= '9'); });
}

bool hasNoCapital(std::string_view word) {
    return std::none_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

bool isLowerLetters(std::string_view word) {
    return std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Text from the post for a message: valid UTF-8 only, no control characters, cut when long.
std::string shown(std::string_view raw) {
    std::string out;
    std::size_t codePoints = 0;
    for (std::size_t i = 0; i < raw.size(); ++codePoints) {
        // Tested before the next character is read, so a text of exactly 40 code points is shown
        // whole and only a 41st brings the ellipsis. A byte replaced as invalid counts as one code
        // point.
        if (codePoints == kLongestShownTag) {
            out += "…";
            break;
        }
        const auto lead = static_cast<unsigned char>(raw[i]);
        // The lead byte gives the length of the sequence. Continuation bytes, 0xC0, 0xC1 and
        // everything from 0xF5 up cannot start one and get 0, which marks them invalid. For the
        // bytes D0 B0 the length is 2, and B0 & C0 is 80, so both are copied together.
        std::size_t length = lead < 0x80                   ? 1
                             : lead >= 0xC2 && lead < 0xE0 ? 2
                             : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xF0 && lead < 0xF5 ? 4
                                                           : 0;
        bool valid = length > 0 && i + length <= raw.size();
        for (std::size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(raw[i + k]) & 0xC0) == 0x80;
        if (!valid) {
            out += "\xEF\xBF\xBD";
            // Steps over one byte only, so that a good character right after a broken lead byte is
            // still shown.
            ++i;
        } else if (lead < 0x20 || lead == 0x7F) {
            out += '?';
            ++i;
        } else {
            out.append(raw.substr(i, length));
            i += length;
        }
    }
    return out;
}

std::string bracketed(std::string_view name, bool closing = false) {
    return (closing ? "[/" : "[") + shown(name) + "]";
}

// What is wrong with a link or picture address, or null.
const char* addressFault(std::string_view address) {
    // Blanks around the address are forgiven here; a blank inside it is refused below.
    address = trimBlanks(address);
    if (address.empty())
        return "пустой адрес";
    std::size_t scheme = 0;
    for (const std::string_view prefix : {"http://", "https://", "ftp://"}) {
        if (startsWithNoCase(address, prefix))
            scheme = prefix.size();
    }
    if (scheme == 0)
        return "адрес должен начинаться с http://, https:// или ftp://";
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass, so addresses with Cyrillic letters are accepted. The cast
        // matters: where char is signed, those bytes would be negative and count as below 0x20.
        if (byte <= 0x20 || byte == 0x7F || c == '"' || c == '<' || c == '>')
            return "в адресе пробел или недопустимый знак";
    }
    if (address.size() == scheme)
        return "в адресе нет имени сервера";
    return nullptr;
}

class Checker {
public:
    // Keeps a view of the post and a reference to the tags, so both must outlive the checker. If
    // the table has no url or img, m_url or m_img is kNone, which the id given to known() never
    // is, so the address checks are simply not made.
    Checker(std::string_view post, const BbcodeKnownTags& tags)
        : m_post(post)
        , m_tags(tags)
        , m_latestOpen(tags.size(), kNoEntry)
        , m_url(tags.find("url"))
        , m_img(tags.find("img")) {}

    std::vector<BbcodeProblem> run() {
        // Has to be complete before the main pass, because a bare [word] is judged before its
        // [/word] has been reached.
        collectClosingWords();
        BbcodeTokenizer tokenizer(m_post);
        BbcodeToken token;
        std::size_t index = 0;
        while (tokenizer.next(token)) {
            // Counts text and code tokens too; checkContent relies on that to see what lies
            // between two tags.
            ++index;
            if (token.kind == BbcodeTokenKind::Text || token.kind == BbcodeTokenKind::Code)
                continue;
            const int id = m_tags.find(token.name);
            if (id != BbcodeKnownTags::kNone)
                known(token, id, index);
            else
                unknown(token);
        }
        return finish();
    }

private:
    // One opening tag waiting for its closing tag.
    struct Open {
        std::size_t offset;
        std::size_t length;
        std::size_t token;        // its index among the tokens
        std::size_t previousSame; // the open tag of the same name below it, or kNoEntry
        int id;                   // kRemoved once closed out of order
        bool contentIsAddress;
    };

    void report(BbcodeProblemKind kind, std::size_t offset, std::size_t length, std::string message) {
        // Line and column are placeholders until finish() fills them in. Problems past the limit
        // are dropped, so a hostile or broken post cannot grow the list without bound.
        if (m_problems.size() < kMaxBbcodeProblems)
            m_problems.push_back({kind, offset, length, 1, 1, std::move(message)});
    }
    void report(BbcodeProblemKind kind, const BbcodeToken& token, std::string message) {
        report(kind, token.offset, token.length, std::move(message));
    }
    std::string_view raw(const BbcodeToken& token) const { return m_post.substr(token.offset, token.length); }

    // Words used as closing tags that the forum does not know: [word] is BBCode-like when [/word] is.
    void collectClosingWords() {
        BbcodeTokenizer tokenizer(m_post);
        BbcodeToken token;
        while (tokenizer.next(token)) {
            if (token.kind == BbcodeTokenKind::Close && isWord(token.name) &&
                m_tags.find(token.name) == BbcodeKnownTags::kNone)
                m_closingWords.insert(token.name);
        }
    }

    void known(const BbcodeToken& token, int id, std::size_t index) {
        const BbcodeTagForms& forms = m_tags.forms(id);
        if (token.kind == BbcodeTokenKind::Close) {
            if (forms.closing)
                close(token, id, index);
            else
                report(BbcodeProblemKind::WrongForm, token,
                       "у тега " + bracketed(forms.name) + " нет закрывающего");
            return;
        }
        // A wrong form is reported but does not end the work: the tag is still put on the stack
        // below, so its closing tag finds a partner. With a [b] that takes no value, [b=1]x[/b]
        // gives one problem, not two.
        if (!token.hasArgument && !forms.bare) {
            const bool takesValue = forms.anyArgument || !forms.arguments.empty();
            report(BbcodeProblemKind::WrongForm, token,
                   takesValue ? "тегу " + bracketed(forms.name) + " нужно значение"
                              : "у тега " + bracketed(forms.name) + " нет такой формы");
        } else if (token.hasArgument && !forms.anyArgument &&
                   std::find(forms.arguments.begin(), forms.arguments.end(), token.argument) ==
                       forms.arguments.end()) {
            report(BbcodeProblemKind::WrongForm, token,
                   forms.arguments.empty() ? "у тега " + bracketed(forms.name) + " не бывает значения"
                                           : "значение «" + shown(token.argument) + "» не подходит тегу " +
                                                 bracketed(forms.name));
        }
        // Only the argument is marked, not the whole tag. Its offset comes from subtracting
        // pointers, which holds because the argument is a view into the post itself.
        if (id == m_url && token.hasArgument) {
            const char* fault = addressFault(token.argument);
            if (fault && token.argument.empty())
                report(BbcodeProblemKind::BadAddress, token, fault); // an empty span would show no mark
            else if (fault)
                report(BbcodeProblemKind::BadAddress,
                       static_cast<std::size_t>(token.argument.data() - m_post.data()), token.argument.size(),
                       fault);
        }
        if (forms.closing) {
            // The text between the tags is the address for [img], with or without an argument, and
            // for [url] without one; [url=A] has its address checked already and may hold any
            // text.
            const bool address = id == m_img || (id == m_url && !token.hasArgument);
            // The new entry remembers the former innermost tag of its name before m_latestOpen is
            // moved to it. For [b][b] the entries are 0 and 1, entry 1 points back to 0 and the
            // latest is 1; the first [/b] sets the latest back to 0, the second to kNoEntry.
            m_open.push_back(
                {token.offset, token.length, index, m_latestOpen[static_cast<std::size_t>(id)], id, address});
            m_latestOpen[static_cast<std::size_t>(id)] = m_open.size() - 1;
        }
    }

    void close(const BbcodeToken& token, int id, std::size_t index) {
        std::size_t& latest = m_latestOpen[static_cast<std::size_t>(id)];
        if (latest == kNoEntry) {
            report(BbcodeProblemKind::Unopened, token,
                   "закрывающий тег " + bracketed(token.name, true) + " без открывающего");
            return;
        }
        // The stack cannot run empty here: latest names an entry that is still open, as removed
        // ones are taken out of their chain when they are marked. After this call the top is an
        // open tag as well.
        dropRemoved();
        // A copy, since the entry is popped before its content is checked.
        const Open top = m_open.back();
        if (top.id == id) {
            latest = top.previousSame;
            m_open.pop_back();
            if (top.contentIsAddress)
                checkContent(top, token, index);
            return;
        }
        report(BbcodeProblemKind::Crossed, token,
               "теги пересекаются: " + bracketed(token.name, true) + " стоит раньше " +
                   bracketed(m_tags.forms(top.id).name, true));
        // The entry is marked and not erased, because the chains hold indexes into the stack and
        // erasing would shift them. In [b][i]x[/b][/i] the [/b] is reported and entry 0 marked;
        // [/i] then matches the top as usual, so one crossing gives one problem.
        Open& crossed = m_open[latest];
        latest = crossed.previousSame;
        crossed.id = kRemoved;
    }

    void checkContent(const Open& open, const BbcodeToken& close, std::size_t index) {
        const std::size_t start = open.offset + open.length;
        const std::string_view content = m_post.substr(start, close.offset - start);
        // Opening tag, one token and closing tag differ by 2, so a larger difference means the
        // address is split by something in brackets. A lone tag in between also gives 2, but fails
        // in addressFault for want of a scheme.
        const char* fault = index - open.token > 2 ? "в адресе теги" : addressFault(content);
        if (!fault)
            return;
        // Empty content has no characters to mark, so the opening tag is marked instead.
        if (content.empty())
            report(BbcodeProblemKind::BadAddress, open.offset, open.length, fault);
        else
            report(BbcodeProblemKind::BadAddress, start, content.size(), fault);
    }

    void dropRemoved() {
        // Each entry is pushed once and popped at most once, so all these loops together stay
        // linear.
        while (!m_open.empty() && m_open.back().id == kRemoved)
            m_open.pop_back();
    }

    void unknown(const BbcodeToken& token) {
        const std::string_view word = token.name;
        if (!isWord(word))
            return;
        // Finds a known name written in other case, so that [URL=...] is reported with [url] as
        // the suggestion although it has capitals.
        int suggestion = m_tags.findIgnoringCase(word);
        bool looksLikeBbcode = false;
        if (token.kind == BbcodeTokenKind::Close) {
            looksLikeBbcode = true;
        } else if (token.hasArgument) {
            // [PC=1] has capitals and, if no known name matches it in other case, is left alone as
            // ordinary text.
            looksLikeBbcode = hasNoCapital(word) || suggestion != BbcodeKnownTags::kNone;
        } else if (m_closingWords.count(word) > 0) {
            looksLikeBbcode = true;
        } else if (word.size() >= 3 && isLowerLetters(word)) {
            // Here the near name is itself the evidence: without one the bare word is taken for
            // text. In the other branches a suggestion only improves the message.
            suggestion = nearest(word);
            looksLikeBbcode = suggestion != BbcodeKnownTags::kNone;
        }
        if (!looksLikeBbcode)
            return;
        // Looked up only once the tag is sure to be reported, so that ordinary bracketed words do
        // not use up the suggestion budget.
        if (suggestion == BbcodeKnownTags::kNone)
            suggestion = nearest(word);
        std::string message = "неизвестный тег " + shown(raw(token));
        if (suggestion != BbcodeKnownTags::kNone)
            message += ", может быть, " +
                       bracketed(m_tags.forms(suggestion).name, token.kind == BbcodeTokenKind::Close) + "?";
        report(BbcodeProblemKind::UnknownTag, token, std::move(message));
    }

    int nearest(std::string_view word) {
        // The result is kept even when there is no near name, so a word repeated many times is
        // compared with the known names once.
        const auto [it, added] = m_nearest.try_emplace(word, BbcodeKnownTags::kNone);
        if (added)
            it->second = m_tags.nearest(word, m_suggestionBudget);
        return it->second;
    }

    std::vector<BbcodeProblem> finish() {
        std::vector<BbcodeProblem> problems = std::move(m_problems);
        std::size_t unclosed = 0;
        for (const Open& open : m_open) {
            // Already reported as crossed when it was marked.
            if (open.id == kRemoved)
                continue;
            // The stack is in text order, so unclosed tags beyond the limit could not survive the
            // cut below anyway.
            if (++unclosed > kMaxBbcodeProblems)
                break;
            problems.push_back({BbcodeProblemKind::Unclosed, open.offset, open.length, 1, 1,
                                "тег " + shown(m_post.substr(open.offset, open.length)) + " не закрыт"});
        }
        // Sorting comes before the cut, so that the earliest problems are kept, and before the
        // counter, which is moved through the text by rising offsets. Being stable, it leaves a
        // tag's wrong form ahead of its being unclosed when both start at the same place.
        std::stable_sort(problems.begin(), problems.end(),
                         [](const BbcodeProblem& a, const BbcodeProblem& b) { return a.offset < b.offset; });
        if (problems.size() > kMaxBbcodeProblems)
            problems.resize(kMaxBbcodeProblems);
        TextPositionCounter counter(m_post);
        for (BbcodeProblem& problem : problems) {
            counter.advanceTo(problem.offset);
            problem.line = counter.line();
            problem.column = counter.column();
        }
        return problems;
    }

    std::string_view m_post;
    const BbcodeKnownTags& m_tags;
    std::vector<std::size_t> m_latestOpen; // per known tag: its innermost open entry
    std::vector<Open> m_open;
    std::vector<BbcodeProblem> m_problems;
    // The words are views into the post, not copies, as are the keys of m_nearest.
    std::unordered_set<std::string_view> m_closingWords;
    std::unordered_map<std::string_view, int> m_nearest;
    int m_url;
    int m_img;
    std::size_t m_suggestionBudget = kBbcodeSuggestionBudget;
};

} // namespace

std::vector<BbcodeProblem> checkBbcode(std::string_view post, const BbcodeKnownTags& tags) {
    // One checker serves one run: the stack, the found words and the budget are not reset.
    return Checker(post, tags).run();
}

} // namespace relquill
