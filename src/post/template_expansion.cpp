#include "post/template_expansion.h"

#include "core/cp1251.h"
#include "core/file_io.h"
#include "core/named_values.h"
#include "core/placeholder_substitution.h"
#include "core/release_title.h"
#include "core/release_values.h"
#include "core/text.h"

#include <unordered_map>

namespace relquill {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kBlank = "blank";

// Every block of a line's condition accepts its output once more, so a long condition of "{blank}"s
// could repeat a long output quadratically often. The accepted lines stay within this bound of the
// template's size; an output that would pass it ends the line's blocks. No sensible template comes
// near it.
std::size_t selectionLimit(std::size_t templateSize) {
    return 4 * templateSize + (std::size_t{1} << 20);
}

// At least two characters, without counting all of a long value.
bool hasTwoCharacters(std::string_view utf8) {
    return utf8Left(utf8, 1).size() < utf8.size();
}

} // namespace

TemplateExpansion::TemplateExpansion(const ReleaseValues& values, NamedValues& named,
                                     std::filesystem::path programFolder)
    : m_values(values)
    , m_named(named)
    , m_programFolder(std::move(programFolder)) {}

TemplateExpansion::Result TemplateExpansion::expand() {
    std::string templateText;
    std::string problem;
    const std::string path = m_values.templatePath();
    if (!path.empty()) {
        std::filesystem::path file = pathFromUtf8(path);
        if (!m_programFolder.empty())
            file = m_programFolder / file;
        const FileRead read = readFile(file);
        if (read.ok())
            templateText = cp1251ToUtf8(read.bytes);
        else if (read.failure != ReadFailure::Missing && read.failure != ReadFailure::NotAFile)
            problem = readFailureMessage(file, read.failure); // a folder counts as no template
    }
    Result result = expandContent(templateText);
    result.templateProblem = std::move(problem);
    return result;
}

TemplateExpansion::Result TemplateExpansion::expandContent(std::string_view templateText) {
    const std::vector<std::string> identifiers = m_values.fieldIdentifiers();
    Result result;

    std::string joined;
    for (const std::string& line : selectLines(templateText, identifiers)) {
        joined += line;
        joined += kCrLf;
    }
    result.postText = finishPostText(substitute(std::move(joined), identifiers));
    result.title = substitute(m_values.titleMask(), identifiers);
    return result;
}

std::string TemplateExpansion::readValue(std::size_t position) {
    m_named.set("index", static_cast<long long>(position));
    return m_values.fieldValue();
}

std::vector<std::string> TemplateExpansion::selectLines(std::string_view templateText,
                                                        const std::vector<std::string>& identifiers) {
    // Identifiers may repeat; every position whose identifier matches a block is tried, in form order.
    std::unordered_map<std::string_view, std::vector<std::size_t>> positions;
    for (std::size_t i = 0; i < identifiers.size(); ++i)
        positions[identifiers[i]].push_back(i);

    // A field's value does not change while expansion runs, so whether it is filled in is asked of the
    // release once: a template of many blocks naming a field with a long value would otherwise copy
    // that value once per block. `index` is still set at every block that names the field.
    enum class Filled : unsigned char { Unknown, No, Yes };
    std::vector<Filled> filled(identifiers.size(), Filled::Unknown);
    const auto isFilled = [&](std::size_t position) {
        if (filled[position] == Filled::Unknown) {
            filled[position] = hasTwoCharacters(readValue(position)) ? Filled::Yes : Filled::No;
            return filled[position] == Filled::Yes;
        }
        m_named.set("index", static_cast<long long>(position));
        return filled[position] == Filled::Yes;
    };

    std::vector<std::string> accepted;
    std::size_t room = selectionLimit(templateText.size());
    const auto accept = [&](std::string_view output) {
        if (output.size() + kCrLf.size() > room)
            return false;
        room -= output.size() + kCrLf.size();
        accepted.emplace_back(output);
        return true;
    };
    for (std::string_view line : splitLinesAtCr(templateText)) {
        const std::size_t equals = line.find('=');
        if (line.empty() || equals == std::string_view::npos)
            continue;
        const std::string_view condition = line.substr(0, equals);
        const std::string_view output = line.substr(equals + 1);

        std::size_t pos = 0;
        for (bool fits = true; fits;) {
            const std::size_t open = condition.find('{', pos);
            if (open == std::string_view::npos)
                break;
            const std::size_t close = condition.find('}', open + 1);
            if (close == std::string_view::npos)
                break;
            const std::string_view name = condition.substr(open + 1, close - open - 1);
            pos = close;
            if (name == kBlank) {
                fits = accept(output);
                continue;
            }
            const auto found = positions.find(name);
            if (found == positions.end())
                continue;
            for (std::size_t position : found->second) {
                // A single character counts as not filled in.
                if (isFilled(position) && !(fits = accept(output)))
                    break;
            }
        }
    }
    return accepted;
}

std::string TemplateExpansion::substitute(std::string text, const std::vector<std::string>& identifiers) {
    // Every field's value is read, in form order, whether or not its placeholder occurs. Values may
    // hold placeholders of later fields, each of which may hold more: a field whose substitution would
    // pass the bound is left out; no sensible template and values come near it.
    const std::vector<std::string> values = releaseFieldValues(m_values, m_named);
    const std::size_t limit = substitutionLimit(text.size(), values);
    return substitutePlaceholders(std::move(text), identifiers, values, limit);
}

std::string finishPostText(std::string_view text) {
    const std::string broken = replaceAll(text, "{br}", kCrLf);
    const std::string_view all = broken;
    std::string result;
    result.reserve(all.size());
    std::size_t begin = 0;
    while (begin < all.size()) {
        std::size_t end = all.find(kCrLf, begin);
        if (end == std::string_view::npos)
            end = all.size();
        if (end > begin) {
            result.append(all, begin, end - begin);
            result += kCrLf;
        }
        begin = end + kCrLf.size();
    }
    return result;
}

std::string editorText(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            result += kCrLf;
        } else {
            result += c;
        }
    }
    if (result.size() > 2 && result.ends_with(kCrLf) && result[result.size() - 3] != '\n')
        result.resize(result.size() - 2);
    return result;
}

} // namespace relquill
