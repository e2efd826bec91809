#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace relquill {

class NamedValues;
class ReleaseValues;

// A filled-in release and a post template become a post text (BBCode, every line ending in CR LF,
// never an empty line) and a topic title. Field values are read through the release values, with the
// named value `index` set to the field's position just before every read.
//
// Hostile templates and values cannot grow the texts without end: the accepted lines stay within
// 4 x the template's size + 1 MiB, and each text within 4 x (its size + the values' sizes) + 1 MiB
// after substitution; a line or a field that would pass its bound is left out.
class TemplateExpansion {
public:
    struct Result {
        std::string postText;
        std::string title;
        // Why a template that is there could not be read, naming the file; the post text is then
        // empty, as for a missing template. Empty when the template was read or is missing.
        std::string templateProblem;
    };

    // `programFolder` is where a relative template path resolves; empty means the current folder.
    TemplateExpansion(const ReleaseValues& values, NamedValues& named,
                      std::filesystem::path programFolder = {});

    // Reads the template afresh, then builds the post text and the title.
    Result expand();

    // The same on a template already in memory (UTF-8), for callers that hold it.
    Result expandContent(std::string_view templateText);

private:
    std::string readValue(std::size_t position);
    std::vector<std::string> selectLines(std::string_view templateText,
                                         const std::vector<std::string>& identifiers);
    std::string substitute(std::string text, const std::vector<std::string>& identifiers);

    const ReleaseValues& m_values;
    NamedValues& m_named;
    std::filesystem::path m_programFolder;
};

// "{br}" markers become CR LF, then every empty line goes; every remaining line ends in CR LF.
std::string finishPostText(std::string_view text);

// The post text as the post editor gives it back: a final line break is dropped when the line it ends
// is not empty. Any CR, LF or CR LF is one line break, read back as CR LF.
std::string editorText(std::string_view text);

} // namespace relquill
