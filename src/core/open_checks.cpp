#include "core/open_checks.h"

#include "core/case_fold.h"
#include "core/file_io.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <system_error>
#include <vector>

namespace relquill {

namespace {

bool isControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The scheme in front of the first ":", when the text starts with one ("http", "file", "C").
std::string_view schemeOf(std::string_view address) {
    if (address.empty() || !isAsciiLetter(address.front()))
        return {};
    for (std::size_t i = 1; i < address.size(); ++i) {
        const char c = address[i];
        if (c == ':')
            return address.substr(0, i);
        const bool schemeCharacter =
            isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!schemeCharacter)
            return {};
    }
    return {};
}

// Kinds a viewer shows without running anything the file brings. Everything else is refused, among
// them what Windows runs or follows when "opened": .exe .com .bat .cmd .scr .pif .lnk .url .js .jse
// .vbs .vbe .wsf .ps1 .msi .hta .cpl .jar .reg and the like.
constexpr std::array<std::string_view, 10> kDocumentKinds = {"htm", "html", "txt",  "pdf", "chm",
                                                             "png", "jpg",  "jpeg", "gif", "bmp"};

bool isDocumentKind(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    const std::string_view kind = fileName.substr(dot + 1);
    return std::any_of(kDocumentKinds.begin(), kDocumentKinds.end(),
                       [kind](std::string_view known) { return equalsNoCase(kind, known); });
}

// Names Windows gives to devices, in any folder and with any extension ("nul.txt" is the device too).
bool isReservedWindowsName(std::string_view part) {
    const std::string_view base = part.substr(0, part.find('.'));
    static constexpr std::array<std::string_view, 4> kDevices = {"con", "prn", "aux", "nul"};
    if (std::any_of(kDevices.begin(), kDevices.end(),
                    [base](std::string_view device) { return equalsNoCase(base, device); }))
        return true;
    return base.size() == 4 && (startsWithNoCase(base, "com") || startsWithNoCase(base, "lpt")) &&
           base[3] >= '0' && base[3] <= '9';
}

bool isWindowsPartAllowed(std::string_view part) {
    if (part.empty() || part == "." || part == "..")
        return true;
    // Windows drops a final dot or space, so "run.exe." would open "run.exe".
    if (part.back() == '.' || part.back() == ' ')
        return false;
    return !isReservedWindowsName(part);
}

std::string_view separatorsOf(PathStyle style) {
    return style == PathStyle::Posix ? "/" : "\\/";
}

// The parts of a name between its separators, in order; never none.
std::vector<std::string_view> partsOf(std::string_view name, std::string_view separators) {
    std::vector<std::string_view> parts;
    for (std::size_t begin = 0;;) {
        const std::size_t end = name.find_first_of(separators, begin);
        parts.push_back(name.substr(begin, end == std::string_view::npos ? end : end - begin));
        if (end == std::string_view::npos)
            return parts;
        begin = end + 1;
    }
}

// A relative Windows name that reaches no drive, share, device or stream. A leading separator is the
// root of the drive, "\\server\share" or a device ("\\?\", "\\.\"); ":" is a drive ("C:", also
// drive-relative "C:x") or a stream ("a.txt:run.exe").
bool isPlainWindowsName(std::string_view name) {
    if (name.empty() || separatorsOf(PathStyle::Windows).find(name.front()) != std::string_view::npos ||
        name.find_first_of(":*?\"<>|") != std::string_view::npos)
        return false;
    const std::vector<std::string_view> parts = partsOf(name, separatorsOf(PathStyle::Windows));
    return std::all_of(parts.begin(), parts.end(), isWindowsPartAllowed);
}

} // namespace

bool namesWebAddress(std::string_view address) {
    return startsWithNoCase(address, "www.") || schemeOf(address).size() > 1;
}

std::optional<std::string> browserAddress(std::string_view address) {
    const bool clean = std::none_of(address.begin(), address.end(),
                                    [](char c) { return isControl(c) || c == ' ' || c == '\\'; });
    if (!clean)
        return std::nullopt;
    std::string result = startsWithNoCase(address, "www.") ? "http://" : "";
    result += address;
    const std::string_view scheme = schemeOf(result);
    if (!equalsNoCase(scheme, "http") && !equalsNoCase(scheme, "https"))
        return std::nullopt;
    const std::string_view rest = std::string_view(result).substr(scheme.size() + 1);
    if (rest.substr(0, 2) != "//")
        return std::nullopt;
    const std::string_view authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
    const std::size_t at = authority.rfind('@');
    const std::string_view hostAndPort = at == std::string_view::npos ? authority : authority.substr(at + 1);
    if (hostAndPort.empty() || hostAndPort.front() == ':')
        return std::nullopt;
    return result;
}

bool staysInFolder(std::string_view name, PathStyle style) {
    if (std::any_of(name.begin(), name.end(), isControl))
        return false;
    if (name.empty())
        return true;
    if (style == PathStyle::Windows ? !isPlainWindowsName(name) : name.front() == '/')
        return false;
    const std::vector<std::string_view> parts = partsOf(name, separatorsOf(style));
    return std::find(parts.begin(), parts.end(), "..") == parts.end();
}

bool isDocumentName(std::string_view name, PathStyle style) {
    if (name.empty() || std::any_of(name.begin(), name.end(), isControl))
        return false;
    if (style == PathStyle::Posix ? name.front() == '/' : !isPlainWindowsName(name))
        return false;
    return isDocumentKind(partsOf(name, separatorsOf(style)).back());
}

std::optional<std::filesystem::path> documentInFolder(const std::filesystem::path& folder,
                                                      std::string_view name) {
    // Checked before the file system is touched: on Windows even looking at "\\server\x" sends the
    // member's credentials to that server.
    if (!isDocumentName(name))
        return std::nullopt;
    std::error_code error;
    const std::filesystem::path base = std::filesystem::canonical(folder, error);
    if (error)
        return std::nullopt;
    const std::filesystem::path real = std::filesystem::canonical(base / pathFromUtf8(name), error);
    if (error || !std::filesystem::is_regular_file(real, error))
        return std::nullopt;
    const auto [inBase, inReal] = std::mismatch(base.begin(), base.end(), real.begin(), real.end());
    if (inBase != base.end() || inReal == real.end())
        return std::nullopt;
    // A link inside the folder may point at a program inside it.
    if (!isDocumentKind(pathToUtf8(real.filename())))
        return std::nullopt;
    return real;
}

} // namespace relquill
