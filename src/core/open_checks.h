#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace relquill {

// What the desktop opener may be given when the address comes from a data file (a section's rules, a
// section's new-topic address). Shared files are hostile input: the opener runs whatever handler the
// desktop has, so only web pages go to the browser and only documents inside the program folder go to
// their viewers. Everything else is refused.

// How paths are written where the program runs. The Windows rules are kept here (and tested on every
// system) so that a build for Windows checks what matters there.
enum class PathStyle { Posix, Windows };

#ifdef _WIN32
inline constexpr PathStyle kNativePathStyle = PathStyle::Windows;
#else
inline constexpr PathStyle kNativePathStyle = PathStyle::Posix;
#endif

// Whether a section's rules name a web address rather than a document: they start with "www." (any
// case), or with a scheme of two characters or more ("http:", "mailto:", "ms-settings:" …). A
// one-letter scheme is a Windows drive ("C:").
bool namesWebAddress(std::string_view address);

// The address to hand to the browser: http or https with a host, nothing in it below a space or
// above "~" in ASCII but UTF-8; "www.host" gets "http://" in front. Nothing for any other address.
std::optional<std::string> browserAddress(std::string_view address);

// Whether a document name from a data file is one the program opens, before the file system is
// touched: a relative name with no control characters whose last extension is a document kind
// (HTML, text, PDF, CHM, pictures). On Windows also no network share, device or drive (UNC "\\",
// "\\?\", "C:"), no stream (":"), no part ending in a dot or a space and no reserved device name.
bool isDocumentName(std::string_view name, PathStyle style = kNativePathStyle);

// Whether a folder or file name from a shared data file (a section's Dir, a field's File), joined to
// the folder it belongs in, stays inside it: no control characters, not absolute and no ".." part; on
// Windows also no drive, share, device, stream or reserved device name. An empty name stays (it adds
// nothing). Links are not looked at: the program folder is the member's own.
bool staysInFolder(std::string_view name, PathStyle style = kNativePathStyle);

// The real path of document `name` (resolved against `folder`, links followed) when it is a regular
// file inside `folder` whose real name is also of a document kind; nothing otherwise.
std::optional<std::filesystem::path> documentInFolder(const std::filesystem::path& folder,
                                                      std::string_view name);

} // namespace relquill
