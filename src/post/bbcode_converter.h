#pragma once

#include "post/tag_table.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace relquill {

// Turns a post text (BBCode, lines separated by CR LF) into the preview page: code blocks protected,
// "<" escaped, line breaks as "<br>", the tag table's rows, then the page template around the result.
// The page is at most pageSizeLimit() long: a template holding "%1" many times over would otherwise
// copy a large body that many times, so a "%1" whose body would pass the limit is left out.
std::size_t pageSizeLimit(std::size_t pageTemplateSize, std::size_t postTextSize);
std::string convertBbcode(std::string_view postText, const TagTable& table, std::string_view pageTemplate);

// The body alone: the first four steps of the conversion. `cutShort`, when given, tells whether work
// ran out and part of the post was left unconverted.
std::string convertBbcodeBody(std::string_view postText, const TagTable& table, bool* cutShort = nullptr);

// Put before the body of a page whose conversion was cut short, so that the member knows the preview is
// not the whole truth.
inline constexpr std::string_view kCutShortNote =
    "<p><b>Предпросмотр неполный: пост слишком сложен, часть BBCode оставлена без преобразования.</b></p>";

// The page template file, read again at every conversion; when a read fails the content of the last
// good read stays in use (empty when there never was one). Lines end at CR LF or a lone CR and come
// back each followed by CR LF.
class PageTemplateFile {
public:
    explicit PageTemplateFile(std::filesystem::path file);
    const std::string& read();

private:
    std::filesystem::path m_file;
    std::string m_content;
};

// The tag table of a program folder: preview/bbtags.tbl.
std::filesystem::path tagTableFile(const std::filesystem::path& programFolder);

// The conversion as the Preview window runs it: the tag table read once, at construction, the page
// template re-read at every conversion. Both files lie in the preview folder of the program folder.
class BbcodeConverter {
public:
    explicit BbcodeConverter(const std::filesystem::path& programFolder);
    std::string convert(std::string_view postText);
    const TagTable& tagTable() const { return m_table; }
    // Why the tag table could not be read, naming the file; empty when it was read or is missing.
    const std::string& tableProblem() const { return m_tableProblem; }

private:
    std::string m_tableProblem;
    TagTable m_table;
    PageTemplateFile m_page;
};

} // namespace relquill
