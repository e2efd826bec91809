#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace relquill {

// One INI file of the desktop kind, parsed. The file is windows-1251; names and values here are
// UTF-8. Section and key names match without regard to case and without the blanks around them; the
// first of two same-named sections or keys wins. Lines end at CR LF, CR or LF.
class IniDocument {
public:
    static constexpr std::size_t kMaxValueLength = 2047;

    IniDocument() = default;
    static IniDocument parse(std::string_view cp1251Bytes);

    // The key's value with the blanks around it and one pair of enclosing double or single quotes
    // dropped, at most 2047 characters; "" for a missing section or key.
    std::string readString(std::string_view section, std::string_view key) const;
    // Same as readString, without the length limit.
    std::string readWholeString(std::string_view section, std::string_view key) const;
    bool hasKey(std::string_view section, std::string_view key) const;
    // Section names in file order (each name once, as first written).
    std::vector<std::string> sectionNames() const;

    // Changes only that key's line; adds the key at the end of its section, or the section at the end
    // of the file. Every other line stays as it was. CR and LF in the value would break the line and
    // are dropped. A name that would not read back as itself is refused (false, nothing changes): see
    // isWritableSectionName and isWritableKeyName.
    bool writeString(std::string_view section, std::string_view key, std::string_view value);

    // Whether a name, written out, reads back as that same name and as nothing else. Names come from
    // data files members pass around, so a name must not be able to break its line (CR, LF, NUL), end
    // its header early ("]" in a section name), split its key line ("=" in a key name), turn its line
    // into a header or a comment (a key name starting with "[" or ";"), vanish (empty after the
    // blanks around it go) or become another name in the file (a character windows-1251 lacks).
    static bool isWritableSectionName(std::string_view section);
    static bool isWritableKeyName(std::string_view key);

    // The file's bytes: every line followed by CR LF.
    std::string serialize() const;

private:
    struct Section {
        std::string name;
        std::size_t header = 0;                            // line index of "[name]"
        std::size_t lastLine = 0;                          // last non-blank line belonging to the section
        std::unordered_map<std::string, std::size_t> keys; // folded key -> line index
    };

    void reindex();
    const Section* findSection(std::string_view name) const;
    const std::string* findRawValue(std::string_view section, std::string_view key) const;

    std::vector<std::string> m_lines; // raw windows-1251 bytes, without line ends
    std::vector<Section> m_sections;
    std::unordered_map<std::string, std::size_t> m_sectionIndex; // folded name -> m_sections index
    std::vector<std::string> m_values; // UTF-8 raw values of key lines, by line (empty otherwise)
};

} // namespace relquill
