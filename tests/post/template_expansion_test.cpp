/*
 * Expands templates with the fields of a fake release and checks the post, the title and the order
 * in which fields were read. The second half checks the placeholder substitution on its own, with
 * replaceAll run once per field as the reference, so the order of the fields decides which
 * placeholders inside values get filled in. Both halves also use input that would make the text or
 * the work explode, and hold the code to limits on size and work.
 */
#include "core/named_values.h"
#include "fake_release.h"
#include "post/template_expansion.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <random>

namespace relquill {
namespace {

using test::FakeRelease;

// The position in this list is the index the tests count by, from title at 0 to parts at 4. The
// value of notes carries a {br}, and parts is one character long, too short for a {parts}
// condition.
std::vector<std::pair<std::string, std::string>> workedFields() {
    return {{"title", "Ocean Tales"}, {"year", "2008"}, {"genre", ""}, {"notes", "A{br}B"}, {"parts", "5"}};
}

TEST(TemplateExpansion, WorkedExampleFromTemplateFile) {
    NamedValues named;
    FakeRelease release(named, workedFields());
    release.path = "worked_example.tpl";
    release.mask = "%title% (%year%) [%genre%]";
    TemplateExpansion expansion(release, named, RELQUILL_FIXTURES "/post");

    const auto result = expansion.expand();

    EXPECT_EQ(result.postText, "[b]Ocean Tales[/b] (2008)\r\nYear: 2008\r\nA\r\nB\r\nBoth\r\nBoth\r\n");
    EXPECT_EQ(result.title, "Ocean Tales (2008) []");
    EXPECT_EQ(named.number("index"), 4); // the last position read stays behind
}

TEST(TemplateExpansion, IndexIsSetBeforeEveryRead) {
    NamedValues named;
    FakeRelease release(named, workedFields());
    release.mask = "%title%";
    TemplateExpansion expansion(release, named);

    // {nothing} names no field and adds no read, while {parts} is read although its value is too
    // short to select the line. That gives 1, 0, 4 for selection, followed by 0 to 4 twice.
    expansion.expandContent("{year}{title}=x\r\n{nothing}=y\r\n{parts}=z");

    // Selection reads year, title, parts; substitution of the post and of the title reads every field.
    const std::vector<long long> expected = {1, 0, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4};
    EXPECT_EQ(release.reads, expected);
}

TEST(TemplateExpansion, LineSelectionAndSubstitutionCases) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> fields;
        std::string templateText;
        std::string post;
    };
    // A condition needs a value of at least two characters, counted as characters and not as
    // bytes: "Я" takes two bytes in UTF-8 and still fails. Fields are substituted in list order,
    // so with t before y the text %t% becomes %y%! and then 2008!, while with y first its turn is
    // already over and %y%! stays. A lone CR ends a template line but a lone LF does not, and
    // lines left empty are dropped.
    const Case cases[] = {
        {"condition without block", {{"a", "xx"}}, "a=out\r\nplain text=out", ""},
        {"blank with empty output", {}, "{blank}=", ""},
        {"one character is not filled in", {{"v", "5"}}, "{v}=x", ""},
        {"two characters are", {{"v", "55"}}, "{v}=x", "x\r\n"},
        {"two Cyrillic characters are", {{"v", "Яд"}}, "{v}=x", "x\r\n"},
        {"one Cyrillic character is not", {{"v", "Я"}}, "{v}=x", ""},
        {"names compare exactly", {{"year", "2008"}}, "{ year }=a\r\n{Year}=b", ""},
        {"a brace inside a block name", {{"a{b", "zz"}}, "{a{b}=x", "x\r\n"},
        {"only line-break markers", {}, "{blank}={br}{br}\r\n{blank}=a\r\n{blank}=b", "a\r\nb\r\n"},
        {"earlier field's value holds a later placeholder",
         {{"t", "%y%!"}, {"y", "2008"}},
         "{blank}=%t%",
         "2008!\r\n"},
        {"later field's value holds an earlier placeholder",
         {{"y", "2008"}, {"t", "%y%!"}},
         "{blank}=%t%",
         "%y%!\r\n"},
        {"own placeholder stays", {{"t", "<%t%>"}}, "{blank}=%t%", "<%t%>\r\n"},
        {"no fields", {}, "{blank}=%x% {br}y\r\n{x}=z", "%x% \r\ny\r\n"},
        {"field called blank", {{"blank", ""}}, "{blank}=[%blank%]", "[]\r\n"},
        {"line of spaces survives", {}, "{blank}=   ", "   \r\n"},
        {"brace without end stops the scan", {{"y", "2008"}}, "{y}{t=x\r\n{t=y", "x\r\n"},
        {"further = belong to the output", {}, "{blank}=a=b", "a=b\r\n"},
        {"repeated identifier, each position tried", {{"x", "ab"}, {"x", "c"}}, "{x}=y", "y\r\n"},
        {"lone LF stays inside its line", {}, "{blank}=a\nb\r{blank}=c", "a\nb\r\nc\r\n"},
        {"value with CR LF", {{"d", "a\r\n\r\nb"}}, "{d}=%d%", "a\r\nb\r\n"},
        {"placeholder of no field stays", {{"a", "x"}}, "{blank}=%b%", "%b%\r\n"},
    };
    for (const Case& c : cases) {
        NamedValues named;
        FakeRelease release(named, c.fields);
        TemplateExpansion expansion(release, named);
        EXPECT_EQ(expansion.expandContent(c.templateText).postText, c.post) << c.name;
    }
}

// Hostile templates and values stay within the expansion's bounds instead of growing the post
// quadratically (every block of a condition accepts the output once more) or exponentially (values
// that hold a later field's placeholder twice); what is kept is still whole lines.
TEST(TemplateExpansion, HostileTemplatesStayBounded) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    const std::string output(32000, 'x');
    std::string blanks, fields, doubled;
    // If each of the 4600 blocks accepted the 32000-character output once more, a template of
    // under 65 KB would give a post of about 147 MB.
    for (int i = 0; i < 4600; ++i) {
        blanks += "{blank}";
        fields += "{v}";
    }
    std::vector<std::pair<std::string, std::string>> doubling;
    // f0 holds %f1% twice, f1 holds %f2% twice, and so on to f11, whose %f12% names no field.
    // Without a bound one %f0% would become 4096 copies of %f12%, or 20480 bytes, and the 3000 in
    // the template about 61 MB.
    for (int i = 0; i < 12; ++i) {
        const std::string next = "%f" + std::to_string(i + 1) + "%";
        doubling.emplace_back("f" + std::to_string(i), next + next);
    }
    for (int i = 0; i < 3000; ++i)
        doubled += "%f0%";
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> fields;
        std::string templateText;
        std::string line; // every line of the post
    } cases[] = {
        {"blank blocks", {}, blanks + "=" + output, output},
        {"field blocks", {{"v", "filled"}}, fields + "=" + output, output},
        {"a repeated field", {{"v", "ab"}, {"v", "cd"}, {"v", "ef"}}, fields + "=" + output, output},
        {"values doubling field by field", doubling, "{blank}=" + doubled, ""},
    };
    for (const auto& c : cases) {
        NamedValues named;
        FakeRelease release(named, c.fields);
        TemplateExpansion expansion(release, named);
        const std::string post = expansion.expandContent(c.templateText).postText;
        std::size_t values = 0;
        for (const auto& field : c.fields)
            values += field.second.size();
        // For the blank blocks the template has 64201 bytes, so the bound is 4 * 64201 + 1048576 =
        // 1305380 bytes, which has room for 40 lines of 32002 bytes.
        const std::size_t selected = 4 * c.templateText.size() + kMiB;
        EXPECT_LE(post.size(), 4 * (selected + values) + kMiB) << c.name;
        // The lower bound keeps an expansion that gives up and returns almost nothing from
        // passing.
        EXPECT_GT(post.size(), kMiB / 2) << c.name;
        if (!c.line.empty()) {
            EXPECT_LE(post.size(), selected) << c.name;
            // The 2 is the CR LF after each line; a remainder would mean that the bound had cut a
            // line in the middle.
            EXPECT_EQ(post.size() % (c.line.size() + 2), 0u) << c.name;
            EXPECT_TRUE(post.starts_with(c.line + "\r\n" + c.line + "\r\n")) << c.name;
        }
    }
}

// 100 000 blocks naming a field with a 1 MB value once copied the value at every block (22 s).
TEST(TemplateExpansion, ManyBlocksReadTheirFieldOnce) {
    NamedValues named;
    FakeRelease release(named, {{"title", std::string(1 << 20, 't')}, {"year", "2008"}});
    std::string templateText = "{year}";
    for (int i = 0; i < 100000; ++i)
        templateText += "{title}";
    templateText += "=x\r\n{year}=y";
    TemplateExpansion expansion(release, named);

    const auto result = expansion.expandContent(templateText);

    // The first line has 100001 blocks and each accepts the output, so x comes out 100001 times.
    // The second line adds one y, and every line is three bytes with its CR LF.
    EXPECT_EQ(result.postText.size(), 3 * (100000 + 2));
    // Selection reads year and title once each; substitution of the post and the title read both.
    const std::vector<long long> expected = {1, 0, 0, 1, 0, 1};
    EXPECT_EQ(release.reads, expected);
}

TEST(TemplateExpansion, TitleGetsSubstitutionOnly) {
    NamedValues named;
    FakeRelease release(named, {{"a", "x{br}y"}, {"b", ""}});
    release.mask = "%a% {br} %b%|";
    TemplateExpansion expansion(release, named);
    // In a title {br} stays as written, whether it comes from the mask or from a value; only a
    // post turns it into a line break.
    EXPECT_EQ(expansion.expandContent("").title, "x{br}y {br} |");
    // The mask changes after the expansion was built, so it has to be taken from the release at
    // the time of expanding.
    release.mask = "";
    EXPECT_EQ(expansion.expandContent("").title, "");
}

TEST(TemplateExpansion, MissingTemplateStillGivesTitle) {
    QTemporaryDir dir;
    NamedValues named;
    FakeRelease release(named, {{"a", "xy"}});
    release.mask = "[%a%]";
    // A file that does not exist and a path naming the folder itself both end in an empty post,
    // and the title still comes from the mask and the fields.
    for (const char* path : {"", "nope.tpl", "."}) {
        release.path = path;
        TemplateExpansion expansion(release, named, dir.path().toStdString());
        const auto result = expansion.expand();
        EXPECT_EQ(result.postText, "") << path;
        EXPECT_EQ(result.title, "[xy]") << path;
    }
}

TEST(TemplateExpansion, GarbageTemplateNeitherCrashesNorHangs) {
    QTemporaryDir dir;
    const std::string file = dir.filePath("garbage.tpl").toStdString();
    {
        std::mt19937 random(7);
        std::string chunk(64 * 1024, '\0');
        const char alphabet[] = {'{', '}', '=', '%', '\r', '\n', 'a', 'b', '\0', char(0xC0), char(0xFF)};
        for (char& c : chunk)
            c = alphabet[random() % sizeof alphabet];
        // The inner scope closes the stream, so the whole file is written before the expansion
        // opens it.
        std::ofstream out(file, std::ios::binary);
        for (int i = 0; i < 50 * 16; ++i) // 50 MB, no final line break
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    }
    NamedValues named;
    // a leads to b and b to {br}, so a %a% in the garbage can become a line break. Even then no
    // empty line may reach the post, which is what the check for two CR LF in a row tests.
    FakeRelease release(named, {{"a", "%b%"}, {"b", "{br}"}});
    release.path = file;
    TemplateExpansion expansion(release, named);
    const auto result = expansion.expand();
    EXPECT_EQ(result.postText.find("\r\n\r\n"), std::string::npos);
}

TEST(EditorText, FinalLineBreakRule) {
    // Every kind of line break becomes CR LF, and one final break is dropped if the line before it
    // has text. "a" with one break after it loses that break, while "a" with two keeps both
    // because the last line is empty.
    const std::pair<std::string, std::string> cases[] = {
        {"a\r\nb\r\n", "a\r\nb"}, {"a\r\n\r\n", "a\r\n\r\n"}, {"\r\n", "\r\n"}, {"", ""}, {"a", "a"},
        {"a\nb\n", "a\r\nb"},     {"a\rb", "a\r\nb"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(editorText(in), out) << in;
}

} // namespace
} // namespace relquill

#include "core/text.h"
#include "core/placeholder_substitution.h"

namespace relquill {
namespace {

TEST(PlaceholderSubstitution, EqualsFieldByFieldReplacement) {
    std::mt19937 random(23);
    // Small alphabets make placeholders, stray percent signs and joined matches frequent in short
    // texts. Lengths start at 0, so empty identifiers occur as well.
    auto randomText = [&](const std::string& alphabet, std::size_t maxLength) {
        std::string text(random() % (maxLength + 1), ' ');
        for (char& c : text)
            c = alphabet[random() % alphabet.size()];
        return text;
    };
    for (int round = 0; round < 30000; ++round) {
        std::vector<std::string> identifiers;
        std::vector<std::string> values;
        // In one round of five a value may hold %, and can then begin, end or complete the
        // placeholder of a later field.
        const bool percentInValues = round % 5 == 0;
        for (int n = random() % 5; n > 0; --n) {
            identifiers.push_back(randomText("ab", 2));
            values.push_back(randomText(percentInValues ? "ab%x" : "abx", 4));
        }
        const std::string text = randomText("ab%x", 24);
        std::string expected = text;
        // This loop defines the right answer: each field is replaced once in the whole text,
        // including what earlier fields brought in, and does not get a second turn.
        for (std::size_t i = 0; i < identifiers.size(); ++i)
            expected = replaceAll(expected, "%" + identifiers[i] + "%", values[i]);
        ASSERT_EQ(substitutePlaceholders(text, identifiers, values, std::size_t(-1)), expected) << text;
        // A value holding "%" is done field by field while that is cheap: the walk alone as well.
        ASSERT_EQ(substituteByWalk(text, identifiers, values, std::size_t(-1)), expected) << text;
    }
}

TEST(PlaceholderSubstitution, TrickyTemplatesGiveWhatTheyAlwaysGave) {
    constexpr std::size_t kNoLimit = std::size_t(-1);
    struct Case {
        std::vector<std::string> identifiers;
        std::vector<std::string> values;
        std::string text;
        std::size_t limit;
        std::string expected;
    };
    // In %x%a%z%, replacing a by y leaves %xyz%, which a later field xyz turns into V; if xyz
    // comes first, its turn is over and %xyz% stays. The limit counts the length of the text:
    // %b%%b% is 6 long, so at limit 5 %a% is left alone, and at 6 it goes through and ends as
    // cccc. A replacement that does not fit is skipped without ending the run: at limit 8 the long
    // value would need 10 + 3 = 13, yet %b% still becomes z.
    const Case cases[] = {
        {{"a"}, {"x"}, "%a%", kNoLimit, "x"},
        {{"a", "b"}, {"%b%", "y"}, "%a%", kNoLimit, "y"},
        {{"a", "b"}, {"y", "%a%"}, "%b%", kNoLimit, "%a%"},
        {{"a", "b"}, {"b", ""}, "%%a%%", kNoLimit, ""},
        {{"b", "a"}, {"1", "b"}, "%%a%%", kNoLimit, "%b%"},
        {{"a", "xyz"}, {"y", "V"}, "%x%a%z%", kNoLimit, "V"},
        {{"xyz", "a"}, {"V", "y"}, "%x%a%z%", kNoLimit, "%xyz%"},
        {{"a", "xyz", "q"}, {"y", "", "Q"}, "%q%x%a%z%q%", kNoLimit, "%qq%"},
        {{"a", "a"}, {"%a%", "z"}, "%a%", kNoLimit, "z"},
        {{""}, {"E"}, "a%%b%%", kNoLimit, "aEbE"},
        {{"a%b"}, {"X"}, "%a%b%", kNoLimit, "X"},
        {{"a", "b"}, {"%b%%b%", "cc"}, "%a%", 5, "%a%"},
        {{"a", "b"}, {"%b%%b%", "cc"}, "%a%", 6, "cccc"},
        {{"a", "b"}, {"long value", "z"}, "%a%%b%", 8, "%a%z"},
        {{"a", "b"}, {"long value", "z"}, "%a%%b%", 13, "long valuez"},
        {{"имя"}, {"Вася"}, "Привет, %имя%!", kNoLimit, "Привет, Вася!"},
        {{"a"}, {"X"}, "%a%a%", kNoLimit, "Xa%"},
        {{"a"}, {"X"}, "%a%%a%", kNoLimit, "XX"},
        {{"a"}, {"X"}, "%a", kNoLimit, "%a"},
        {{"a", "b"}, {"50%", "q"}, "%a%b%", kNoLimit, "50q"},
        {{"a", "b"}, {"50%", "q"}, "%a% off %b%", kNoLimit, "50% off q"},
        {{"a", "b", "c"}, {"", "", "C"}, "%c%a%%b%c%", kNoLimit, "%cc%"},
        {{"a", "b", "ab"}, {"a", "b", "AB"}, "%%a%%b%%", kNoLimit, "AB"},
        {{"b", "a", "ab"}, {"b", "a", "AB"}, "%%a%%b%%", kNoLimit, "AB"},
        {{"x", "y"}, {"1", "2"}, "%%%x%%%y%%%", kNoLimit, "%%1%2%%"},
        {{"a"}, {"b"}, "", kNoLimit, ""},
        {{}, {}, "%a%", kNoLimit, "%a%"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(substitutePlaceholders(c.text, c.identifiers, c.values, c.limit), c.expected) << c.text;
        // Identifiers that hold % are substituted field by field and not by the walk, so the a%b
        // row is checked through substitutePlaceholders alone.
        const bool percentInIdentifier =
            std::any_of(c.identifiers.begin(), c.identifiers.end(), [](const std::string& identifier) {
                return identifier.find('%') != std::string::npos;
            });
        if (!percentInIdentifier) {
            EXPECT_EQ(substituteByWalk(c.text, c.identifiers, c.values, c.limit), c.expected) << c.text;
        }
    }
}

// A long value between many placeholders joins gap after gap into one ever longer gap.
TEST(PlaceholderSubstitution, ALongValueJoiningManyGapsEqualsFieldByFieldReplacement) {
    // The text reads %x%f%x%f% and so on up to y%. Each replacement takes away the two percent
    // signs around f, so some 20480 values of 2000 characters end up in a single gap of about 41
    // MB.
    std::string text = "%";
    while (text.size() < 80 * 1024)
        text += "x%f%";
    text += "y%";
    // The second identifier is what exactly one join spells. In the long text the joined gap runs
    // on to the final y, so "never" must not appear there.
    const std::vector<std::string> identifiers = {"f", "x" + std::string(2000, 'v') + "x", "q"};
    const std::vector<std::string> values = {std::string(2000, 'v'), "never", "Q"};
    std::string expected = text;
    for (std::size_t i = 0; i < identifiers.size(); ++i)
        expected = replaceAll(expected, "%" + identifiers[i] + "%", values[i]);
    EXPECT_EQ(substitutePlaceholders(text, identifiers, values, std::size_t(-1)), expected);
    // The first join spells the second field, which is then filled in.
    const std::string small = "%x%f%x%";
    EXPECT_EQ(substitutePlaceholders(small, identifiers, values, std::size_t(-1)), "never");
}

// Values holding "%" once sent every field on a pass over the whole text: 20 000 fields and a template
// of 200 000 placeholders took 23.5 s.
TEST(PlaceholderSubstitution, PercentInAValueKeepsTheWalk) {
    std::vector<std::string> identifiers;
    std::vector<std::string> values;
    for (int i = 0; i < 20000; ++i) {
        identifiers.push_back("f" + std::to_string(i));
        values.push_back(i == 0 ? "50%" : "v");
    }
    std::string text;
    std::string expected;
    for (int i = 0; i < 200000; ++i) {
        text += "%f0% ";
        expected += "50% ";
    }
    EXPECT_EQ(substitutePlaceholders(text, identifiers, values, std::size_t(-1)), expected);

    // A value that spells the next field's placeholder with the text around it, and one that brings
    // in a later field's placeholders.
    EXPECT_EQ(substitutePlaceholders("%f0%f2% %f1%", {"f0", "f1", "f2", "f3"}, {"%", "%f3%%f3%", "2", "3"},
                                     std::size_t(-1)),
              "2 33");
}

// Identifiers holding "%" go field by field; a section of thousands of them cannot make that endless.
TEST(PlaceholderSubstitution, FieldByFieldPassesStopAtTheWorkBudget) {
    std::vector<std::string> identifiers = {"a%b"};
    std::vector<std::string> values = {"V"};
    // With a%b and z this makes 102 fields. The q identifiers do not occur in the text, but each
    // still costs a pass over about 2 MiB.
    for (int i = 0; i < 100; ++i) {
        identifiers.push_back("q%" + std::to_string(i));
        values.push_back("never");
    }
    identifiers.push_back("z");
    values.push_back("Z");
    const std::string spaces(1 << 21, ' ');
    // 64 passes over the text and the values: the last field's turn never comes.
    EXPECT_EQ(substitutePlaceholders("%a%b%" + spaces + "%z%", identifiers, values, std::size_t(-1)),
              "V" + spaces + "%z%");
    // On a short text the same 102 fields get as far as z, so the budget depends on the amount of
    // text gone over and not just on the number of fields.
    EXPECT_EQ(substitutePlaceholders("%a%b% %z%", identifiers, values, std::size_t(-1)), "V Z");
}

TEST(PlaceholderSubstitution, SelfFeedingValuesStayBounded) {
    // Each value holds its successor's placeholder twice: literal substitution doubles the text per field.
    std::vector<std::string> identifiers;
    std::vector<std::string> values;
    for (int i = 0; i < 64; ++i) {
        identifiers.push_back("f" + std::to_string(i));
        values.push_back("%f" + std::to_string(i + 1) + "%%f" + std::to_string(i + 1) + "%");
    }
    // Unlimited, the 64 fields would make 2^64 copies of %f64%, so the limit has to act during
    // substitution; trimming the finished text would come too late.
    const std::string result = substitutePlaceholders("%f0%", identifiers, values, 1 << 20);
    EXPECT_LE(result.size(), std::size_t{1} << 20);
}

} // namespace
} // namespace relquill
