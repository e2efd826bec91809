// BBCode conversion: the input's parts are the post text, the tag table and the page template. The
// body stays within the table's growth bound and the page within the page bound.

#include "core/cp1251.h"
#include "fuzz_support.h"
#include "post/bbcode_converter.h"
#include "post/tag_table.h"

using namespace relquill;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = fuzz::splitParts(fuzz::asText(data, size), 3);
    const std::string_view post = parts[0];
    const TagTable table = TagTable::fromText(parts.size() > 1 ? cp1251ToUtf8(parts[1]) : std::string());
    for (const TagTable::Row& row : table.rows())
        RELQUILL_FUZZ_CHECK(!row.source.empty() && row.source.find('\r') == std::string::npos);

    const std::string body = convertBbcodeBody(post, table);
    RELQUILL_FUZZ_CHECK(body.size() <= TagTable::sizeLimit(post.size()));

    // Files read from disk go through the page template reader too.
    const std::filesystem::path pageFile = fuzz::scratch() / "style.htm";
    fuzz::writeFile(pageFile, parts.size() > 2 ? parts[2] : std::string_view());
    PageTemplateFile pageTemplate(pageFile);
    const std::string& templateText = pageTemplate.read();
    RELQUILL_FUZZ_CHECK(templateText.empty() || templateText.ends_with("\r\n"));

    const std::string page = convertBbcode(post, table, templateText);
    RELQUILL_FUZZ_CHECK(page.size() <= templateText.size() + TagTable::sizeLimit(post.size()));
    return 0;
}
