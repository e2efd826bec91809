// The BBCode checker: the input's parts are the post and the tag table whose sources name the tags
// the forum knows. Tokens cover the post without gap or overlap; problems are in text order, point
// into the post and carry the line and column of where they start.

#include "core/cp1251.h"
#include "fuzz_support.h"
#include "post/bbcode_check.h"
#include "post/bbcode_tags.h"
#include "post/bbcode_tokens.h"
#include "post/tag_table.h"

using namespace relquill;

namespace {

bool within(std::string_view part, std::string_view text) {
    return part.empty() ||
           (part.data() >= text.data() && part.data() + part.size() <= text.data() + text.size());
}

void checkTokens(std::string_view post) {
    BbcodeTokenizer tokenizer(post);
    TextPositionCounter counter(post);
    BbcodeToken token;
    std::size_t end = 0;
    while (tokenizer.next(token)) {
        RELQUILL_FUZZ_CHECK(token.offset == end && token.length > 0);
        end = token.offset + token.length;
        RELQUILL_FUZZ_CHECK(end <= post.size());
        RELQUILL_FUZZ_CHECK(within(token.name, post) && within(token.argument, post));
        if (token.kind == BbcodeTokenKind::Open || token.kind == BbcodeTokenKind::Close ||
            token.kind == BbcodeTokenKind::ListItem)
            RELQUILL_FUZZ_CHECK(post[token.offset] == '[' && post[end - 1] == ']');
        counter.advanceTo(token.offset);
        RELQUILL_FUZZ_CHECK(token.line == counter.line() && token.column == counter.column());
    }
    RELQUILL_FUZZ_CHECK(end == post.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = fuzz::splitParts(fuzz::asText(data, size), 2);
    const std::string_view post = parts[0];
    const TagTable table = TagTable::fromText(parts.size() > 1 ? cp1251ToUtf8(parts[1]) : std::string());
    const BbcodeKnownTags tags = BbcodeKnownTags::fromTable(table);
    RELQUILL_FUZZ_CHECK(tags.find("code") != BbcodeKnownTags::kNone);

    checkTokens(post);

    const std::vector<BbcodeProblem> problems = checkBbcode(post, tags);
    RELQUILL_FUZZ_CHECK(problems.size() <= kMaxBbcodeProblems);
    TextPositionCounter counter(post);
    std::size_t previous = 0;
    for (const BbcodeProblem& problem : problems) {
        RELQUILL_FUZZ_CHECK(problem.offset >= previous && problem.offset + problem.length <= post.size());
        RELQUILL_FUZZ_CHECK(!problem.message.empty());
        counter.advanceTo(problem.offset);
        RELQUILL_FUZZ_CHECK(problem.line == counter.line() && problem.column == counter.column());
        previous = problem.offset;
    }
    return 0;
}
