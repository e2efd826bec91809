#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace relquill {

// The preview's tag table: rows "source;replacement" in file order. A source holding "$" is a
// pattern: the text before its first "$" starts a block, the text after it ends the block, and every
// "$" of the replacement (and of the source) stands for what lies between.
class TagTable {
public:
    struct Row {
        std::string source;
        std::string replacement;
    };

    TagTable() = default;
    // Rows end at CR LF or a lone CR; a row without ";" or with an empty source is left out.
    static TagTable fromText(std::string_view utf8);
    // A missing or unreadable file gives an empty table. The file is windows-1251.
    // A table that cannot be read is an empty table; `problem`, when given, receives a message naming
    // the file when it exists but cannot be read (a missing table is no problem).
    static TagTable load(const std::filesystem::path& file, std::string* problem = nullptr);

    const std::vector<Row>& rows() const { return m_rows; }

    // Runs every row, in file order, each on the text the rows before it left. A row that would make
    // the text longer than sizeLimit() of the text it started from is skipped; so are the rows left
    // once the table has gone over the text 64 times its starting size (and 1 MiB) in all. No real
    // table comes near: it bounds the work a garbage table of thousands of rows can ask for.
    std::string apply(std::string text) const;
    // The same, drawing on a given budget for blocks that must be replaced one pass at a time;
    // `cutShort`, when given, tells whether rows or blocks were left undone because work ran out.
    std::string apply(std::string text, std::size_t& budget, std::size_t limit,
                      bool* cutShort = nullptr) const;
    static std::size_t sizeLimit(std::size_t textSize);

private:
    std::vector<Row> m_rows;
};

} // namespace relquill
