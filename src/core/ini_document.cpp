/*
 * Keeps an INI file as its raw lines and answers lookups from an index built over them. parse
 * splits the bytes and calls reindex, which records the sections, the line numbers of the keys
 * that count and their decoded values. Reads go through findSection and findRawValue to those
 * values and do not look at the raw lines. writeString edits the raw lines and then rebuilds the
 * index, since the two must agree whenever a public call returns; serialize needs only the lines.
 */
#include "core/ini_document.h"

#include "core/case_fold.h"
#include "core/cp1251.h"
#include "core/text.h"

namespace relquill {

namespace {

// Both views point into the line given to splitKeyLine, so they must not outlive it.
struct KeyLine {
    std::string_view key;
    std::string_view value;
};

bool isSectionLine(std::string_view trimmed) {
    return !trimmed.empty() && trimmed.front() == '[';
}

// Expects a line that isSectionLine accepted, as it drops the first character unchecked. Without a
// closing bracket the rest of the line is the name, and text after the bracket is ignored.
std::string_view sectionNameOf(std::string_view trimmed) {
    trimmed.remove_prefix(1);
    const std::size_t close = trimmed.find(']');
    return trimBlanks(close == std::string_view::npos ? trimmed : trimmed.substr(0, close));
}

bool splitKeyLine(std::string_view line, KeyLine& out) {
    const std::string_view trimmed = trimBlanks(line);
    if (trimmed.empty() || trimmed.front() == ';')
        return false;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    out.key = trimBlanks(line.substr(0, eq));
    // The split is at the first "=", so "a=b=c" has the key "a" and the value "b=c". The value
    // keeps its blanks and quotes here; cleanValue drops them on reading.
    out.value = line.substr(eq + 1);
    return !out.key.empty();
}

std::string cleanValue(std::string_view raw) {
    std::string_view value = trimBlanks(raw);
    // The length test keeps a lone quote character from matching itself as both ends. Blanks
    // inside the quotes survive, because trimming comes first.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

std::string withoutLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n')
            out += c;
    return out;
}

// Every character survives the trip through windows-1251, and none of them ends a line.
bool isPlainName(std::string_view name) {
    if (name.empty() || name.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        return false;
    return cp1251ToUtf8(utf8ToCp1251(name)) == name;
}

} // namespace

bool IniDocument::isWritableSectionName(std::string_view section) {
    const std::string_view name = trimBlanks(section);
    return isPlainName(name) && name.find(']') == std::string_view::npos;
}

bool IniDocument::isWritableKeyName(std::string_view key) {
    const std::string_view name = trimBlanks(key);
    // isPlainName has to come first: it refuses an empty name, on which front() would be
    // undefined.
    return isPlainName(name) && name.find('=') == std::string_view::npos && name.front() != '[' &&
           name.front() != ';';
}

IniDocument IniDocument::parse(std::string_view bytes) {
    IniDocument doc;
    for (std::string_view line : splitLines(bytes))
        doc.m_lines.emplace_back(line);
    doc.reindex();
    return doc;
}

// Rebuilds the whole index from m_lines, which makes earlier Section pointers and value pointers
// invalid.
void IniDocument::reindex() {
    m_sections.clear();
    m_sectionIndex.clear();
    m_values.assign(m_lines.size(), std::string());
    Section* current = nullptr;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const std::string utf8 = cp1251ToUtf8(m_lines[i]);
        const std::string_view trimmed = trimBlanks(utf8);
        if (isSectionLine(trimmed)) {
            Section section;
            section.name = std::string(sectionNameOf(trimmed));
            section.header = section.lastLine = i;
            m_sections.push_back(std::move(section));
            // push_back may move the sections, so the pointer is taken afresh after each one.
            current = &m_sections.back();
            // emplace leaves an existing entry alone, so the first section of a name stays the one
            // found. A later namesake still gets its own Section, which keeps its keys out of the
            // first.
            m_sectionIndex.emplace(foldCase(current->name), m_sections.size() - 1);
            continue;
        }
        if (!current)
            continue;
        // Blank lines do not move lastLine, so a key added later lands before the blank lines that
        // separate two sections.
        if (!trimmed.empty())
            current->lastLine = i;
        KeyLine keyLine;
        if (splitKeyLine(utf8, keyLine)) {
            if (current->keys.emplace(foldCase(keyLine.key), i).second)
                m_values[i] = std::string(keyLine.value);
        }
    }
}

const IniDocument::Section* IniDocument::findSection(std::string_view name) const {
    auto it = m_sectionIndex.find(foldCase(trimBlanks(name)));
    return it == m_sectionIndex.end() ? nullptr : &m_sections[it->second];
}

// Null means a missing key, while a key with nothing after "=" gives a pointer to an empty string;
// hasKey relies on the difference.
const std::string* IniDocument::findRawValue(std::string_view section, std::string_view key) const {
    const Section* found = findSection(section);
    if (!found)
        return nullptr;
    auto it = found->keys.find(foldCase(trimBlanks(key)));
    return it == found->keys.end() ? nullptr : &m_values[it->second];
}

std::string IniDocument::readWholeString(std::string_view section, std::string_view key) const {
    const std::string* raw = findRawValue(section, key);
    return raw ? cleanValue(*raw) : std::string();
}

std::string IniDocument::readString(std::string_view section, std::string_view key) const {
    std::string value = readWholeString(section, key);
    // size() counts bytes, and a text has no more characters than bytes, so a value within the
    // limit in bytes needs no cut.
    if (value.size() > kMaxValueLength)
        value = std::string(utf8Left(value, kMaxValueLength));
    return value;
}

bool IniDocument::hasKey(std::string_view section, std::string_view key) const {
    return findRawValue(section, key) != nullptr;
}

std::vector<std::string> IniDocument::sectionNames() const {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
        // Only the first of two same-named sections counts.
        if (m_sectionIndex.at(foldCase(m_sections[i].name)) == i)
            names.push_back(m_sections[i].name);
    }
    return names;
}

bool IniDocument::writeString(std::string_view section, std::string_view key, std::string_view value) {
    if (!isWritableSectionName(section) || !isWritableKeyName(key))
        return false;
    const std::string line = utf8ToCp1251(std::string(trimBlanks(key)) + "=" + withoutLineBreaks(value));
    if (const Section* found = findSection(section)) {
        auto it = found->keys.find(foldCase(trimBlanks(key)));
        if (it != found->keys.end())
            m_lines[it->second] = line;
        else
            m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(found->lastLine + 1), line);
    } else {
        std::string header = "[";
        header.append(trimBlanks(section)).append("]");
        m_lines.push_back(utf8ToCp1251(header));
        m_lines.push_back(line);
    }
    // An insertion shifts the line numbers after it, so the stored ones are stale until this runs.
    reindex();
    return true;
}

std::string IniDocument::serialize() const {
    std::string out;
    std::size_t total = 0;
    for (const auto& line : m_lines)
        total += line.size() + 2;
    out.reserve(total);
    for (const auto& line : m_lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

} // namespace relquill
