// Inputs that a shared release file, a section pack or a forum page can carry, each once far costlier
// than its size: the time of each must stay in proportion to the input. (The Post window's long lines,
// which need the window's editor, are in bbcode_bench.)
#include "core/named_values.h"
#include "core/release_values.h"
#include "forum/forum_page.h"
#include "post/bbcode_check.h"
#include "post/bbcode_tags.h"
#include "core/placeholder_substitution.h"
#include "post/tag_table.h"
#include "post/template_expansion.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace relquill;

std::string randomWord(std::mt19937& random, std::size_t length) {
    std::string word;
    for (std::size_t i = 0; i < length; ++i)
        word += static_cast<char>('a' + random() % 26);
    return word;
}

// A 42 KB tag table of 2 000 random tags and a 360 KB post of 20 000 distinct unknown tags (once 17.6 s).
void checkTwentyThousandUnknownTagsAgainstTwoThousandTags(benchmark::State& state) {
    std::mt19937 random(4);
    std::string table;
    for (int i = 0; i < 2000; ++i) {
        const std::string tag = randomWord(random, 3 + random() % 14);
        table += "[" + tag + "];<b>\r\n[/" + tag + "];</b>\r\n";
    }
    std::string post;
    for (int i = 0; i < 20000; ++i)
        post += "[/" + randomWord(random, 3 + random() % 14) + "] ";
    const BbcodeKnownTags tags = BbcodeKnownTags::fromTable(TagTable::fromText(table));
    for (auto _ : state)
        benchmark::DoNotOptimize(checkBbcode(post, tags));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * post.size()));
}
BENCHMARK(checkTwentyThousandUnknownTagsAgainstTwoThousandTags)->Unit(benchmark::kMillisecond);

class OneLongField : public ReleaseValues {
public:
    explicit OneLongField(const NamedValues& named)
        : m_named(named) {}
    std::vector<std::string> fieldIdentifiers() const override { return {"title"}; }
    std::string fieldValue() const override { return m_named.number("index") == 0 ? m_title : std::string(); }
    std::string templatePath() const override { return {}; }
    std::string titleMask() const override { return "%title%"; }
    std::string newTopicAddress() const override { return {}; }
    std::string sectionName() const override { return {}; }

private:
    const NamedValues& m_named;
    std::string m_title = std::string(1 << 20, 't');
};

// 100 000 {title} blocks with a 1 MB title (once 22 s: the value copied per block).
void expandHundredThousandBlocksOfAMegabyteField(benchmark::State& state) {
    std::string templateText;
    for (int i = 0; i < 100000; ++i)
        templateText += "{title}";
    templateText += "=x";
    NamedValues named;
    OneLongField release(named);
    TemplateExpansion expansion(release, named);
    for (auto _ : state)
        benchmark::DoNotOptimize(expansion.expandContent(templateText));
}
BENCHMARK(expandHundredThousandBlocksOfAMegabyteField)->Unit(benchmark::kMillisecond);

// 20 000 fields, a template of 200 000 "%f0% " and a value holding "%" (once 23.5 s field by field).
void substituteWithPercentInAValueOverTwentyThousandFields(benchmark::State& state) {
    std::vector<std::string> identifiers;
    std::vector<std::string> values;
    for (int i = 0; i < 20000; ++i) {
        identifiers.push_back("f" + std::to_string(i));
        values.push_back(i == 0 ? "50%" : "v");
    }
    std::string text;
    for (int i = 0; i < 200000; ++i)
        text += "%f0% ";
    for (auto _ : state)
        benchmark::DoNotOptimize(substitutePlaceholders(text, identifiers, values, std::size_t(-1)));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(substituteWithPercentInAValueOverTwentyThousandFields)->Unit(benchmark::kMillisecond);

// A forum page with 30 MB of digits as the new-message count and as the member's name.
void readPageWithThirtyMegabyteFigures(benchmark::State& state) {
    const std::string digits(30 << 20, '9');
    const std::string page = "Новых ЛС: <strong>" + digits + "</strong></a><img /> Выход [ " + digits + " ]";
    for (auto _ : state)
        benchmark::DoNotOptimize(readForumPage(page));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(readPageWithThirtyMegabyteFigures)->Unit(benchmark::kMillisecond);

} // namespace
