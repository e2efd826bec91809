#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace relquill {

// The chat log as an HTML page. Every entry appends a small table to the log; after every entry the
// whole page (the log inside the fixed page template) is handed on. Texts are UTF-8.
//
// The log is never shortened, so the page grows without limit. Adding an entry therefore appends in
// place instead of refilling the templates: the page is kept as prefix + log + suffix, and an entry
// costs its own length (amortised), not the length of the log.
class ChatLog {
public:
    using Clock = std::function<std::string()>; // the time stamp "hh:mm:ss"
    using PageReady = std::function<void(const std::string& page)>;

    static constexpr const char* kChatLineTemplate =
        "%1\r\n<TABLE><tbody>\r\n<tr class=\"hdr\"><td>[%2] <strong>%3</strong></td></tr>\r\n"
        "<tr class=\"msgs1\"><td>%4</td></tr>\r\n</tbody></TABLE>";
    static constexpr const char* kSystemLineTemplate =
        "%1\r\n<TABLE><tbody>\r\n<tr><td class=\"hdr\" width=\"100%\">[%2]</td></tr>\r\n"
        "<tr><td class=\"syst\">%3</td></tr>\r\n</tbody></TABLE>";
    // The smiley picture: %1 the program folder with its trailing separator, %2 the picture name. The
    // Windows address keeps the doubled backslash before "img" that members' logs have always shown; on
    // systems with "/" paths the folder already starts at the root, so the address is a plain file URL.
    static constexpr const char* kWindowsPictureTag = "<img src=\"file:///%1\\img\\icon_%2.gif\">";
    static constexpr const char* kPosixPictureTag = "<img src=\"file://%1img/icon_%2.gif\">";

    // The page around the log (43 lines, %1 = the log).
    static const std::string& pageTemplate();

    // `programFolder` ends with its separator; `separator` (\\ or /) picks the smiley address form.
    explicit ChatLog(std::string programFolder, char separator = kNativeSeparator, Clock clock = {});

    void setPageReady(PageReady handler) { m_pageReady = std::move(handler); }

    // "author;message"; without ";" nothing happens. Returns whether an entry was added.
    bool addChatLine(std::string_view text);
    // A text of the program's own, unchanged.
    void addSystemLine(std::string_view text);

    std::string_view log() const;
    const std::string& page() const { return m_page; }

    // The message as the log shows it: "<" escaped, CR LF as "<br>", smileys as pictures.
    std::string prepareMessage(std::string_view message) const;
    std::string pictureTag(std::string_view name) const;

    static std::string localTimeStamp();

#ifdef _WIN32
    static constexpr char kNativeSeparator = '\\';
#else
    static constexpr char kNativeSeparator = '/';
#endif

private:
    void append(const std::string& entry);

    std::string m_programFolder;
    char m_separator;
    Clock m_clock;
    PageReady m_pageReady;
    std::string m_page; // prefix + log + suffix
    std::size_t m_prefixLength;
    std::size_t m_suffixLength;
};

} // namespace relquill
