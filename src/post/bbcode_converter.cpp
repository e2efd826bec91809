/*
 * Builds the preview page from a post: the body is converted first, then put into the page
 * template. Protecting code blocks and applying the tag table draw on one work budget and one size
 * limit, both derived from the size of the original post. The page has a bound of its own, which
 * covers the template, one body and the note about a shortened conversion.
 */
#include "post/bbcode_converter.h"

#include "core/cp1251.h"
#include "core/file_io.h"
#include "core/text.h"
#include "core/block_replace.h"

namespace relquill {

namespace {

constexpr std::string_view kCodeStart = "[code]";
constexpr std::string_view kCodeEnd = "[/code]";

std::string escapeCode(std::string_view inner) {
    // The order is harmless, as the first entity contains no "]": "a[0]" becomes "a&#091;0&#093;".
    return replaceAll(replaceAll(inner, "[", "&#091;"), "]", "&#093;");
}

// Brackets inside code blocks become entities, so that no row that holds "[" or "]" can touch them.
std::string protectCodeBlocks(std::string_view text, std::size_t& budget, std::size_t limit) {
    BlockRule rule;
    rule.occurrence = [](std::string_view inner) {
        return std::string(kCodeStart).append(inner).append(kCodeEnd);
    };
    rule.replacement = [](std::string_view inner) {
        return std::string(kCodeStart).append(escapeCode(inner)).append(kCodeEnd);
    };
    rule.occurrenceIsBlock = true;
    // A protected block keeps its two markers where they were and has no bracket in between, so it
    // can start no new block anywhere.
    rule.keepsStructure = [](std::string_view) { return true; };
    return replaceBlocks(text, kCodeStart, kCodeEnd, rule, budget, limit);
}

} // namespace

std::string convertBbcodeBody(std::string_view postText, const TagTable& table, bool* cutShort) {
    std::size_t budget = literalWorkBudget(postText.size());
    const std::size_t limit = TagTable::sizeLimit(postText.size());
    std::string text = protectCodeBlocks(postText, budget, limit);
    // Must come before line breaks and table rows add their own markup, or the "<" of each "<br>"
    // would be escaped too. Only CR LF pairs become breaks; a lone CR or LF stays.
    text = replaceAll(text, "<", "&#060;");
    text = replaceAll(text, "\r\n", "<br>");
    return table.apply(std::move(text), budget, limit, cutShort);
}

std::size_t pageSizeLimit(std::size_t pageTemplateSize, std::size_t postTextSize) {
    return pageTemplateSize + TagTable::sizeLimit(postTextSize) + kCutShortNote.size();
}

std::string convertBbcode(std::string_view postText, const TagTable& table, std::string_view pageTemplate) {
    // "%%" is one "%", "%1" not followed by a digit is the body; any other "%" stays as it is.
    bool cutShort = false;
    std::string body = convertBbcodeBody(postText, table, &cutShort);
    // The body alone stays within the table's bound, so the first "%1" always takes it.
    std::size_t bodyRoom = pageSizeLimit(pageTemplate.size(), postText.size()) - pageTemplate.size();
    // Added after the body was bounded; bodyRoom already counts the note's length.
    if (cutShort)
        body.insert(0, kCutShortNote);
    std::string page;
    page.reserve(pageTemplate.size() + body.size());
    std::size_t i = 0;
    // Each turn copies up to the next "%" and handles that one mark. The template "a%%b%1%10"
    // gives "a%b", the body, then "%10" as it stands, since a digit follows the 1.
    while (i < pageTemplate.size()) {
        const std::size_t percent = pageTemplate.find('%', i);
        if (percent == std::string_view::npos) {
            page.append(pageTemplate, i);
            break;
        }
        page.append(pageTemplate, i, percent - i);
        const std::string_view rest = pageTemplate.substr(percent + 1);
        if (rest.starts_with('%')) {
            page += '%';
            i = percent + 2;
        } else if (rest.starts_with('1') && (rest.size() == 1 || rest[1] < '0' || rest[1] > '9')) {
            // With room for 100 bytes and a body of 60, the first "%1" is filled and leaves 40, so
            // a second one vanishes from the page. The body goes in whole or not at all, so markup
            // is never cut in the middle.
            if (body.size() <= bodyRoom) {
                page += body;
                bodyRoom -= body.size();
            }
            i = percent + 2;
        } else {
            // Also reached by a "%" at the very end of the template, where rest is empty.
            page += '%';
            i = percent + 1;
        }
    }
    return page;
}

PageTemplateFile::PageTemplateFile(std::filesystem::path file)
    : m_file(std::move(file)) {}

const std::string& PageTemplateFile::read() {
    if (const auto bytes = readFileBytes(m_file)) {
        const std::string text = cp1251ToUtf8(*bytes);
        m_content.clear();
        for (std::string_view line : splitLinesAtCr(text))
            m_content.append(line).append("\r\n");
    }
    // The reference is to the member, so the next read changes the text behind it.
    return m_content;
}

std::filesystem::path tagTableFile(const std::filesystem::path& programFolder) {
    return programFolder / "preview" / "bbtags.tbl";
}

// m_tableProblem has to stay declared before m_table: members are built in that order, and loading
// the table is given the address of the string.
BbcodeConverter::BbcodeConverter(const std::filesystem::path& programFolder)
    : m_table(TagTable::load(tagTableFile(programFolder), &m_tableProblem))
    , m_page(programFolder / "preview" / "style.htm") {}

std::string BbcodeConverter::convert(std::string_view postText) {
    return convertBbcode(postText, m_table, m_page.read());
}

} // namespace relquill
