#include "chat/chat_log.h"

#include "core/text.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <vector>

namespace relquill {

namespace {

// Typed text and the picture that replaces it, tried in this order.
struct Smiley {
    const char* typed;
    const char* picture;
};
constexpr Smiley kSmileys[] = {{":)", "smile"}, {";)", "wink"}, {":(", "sad"}};

constexpr const char* kPageLines[] = {
    "<html>",
    "<head>",
    "<style>",
    "body",
    "{",
    "\tfont-family: \"Lucida Grande\";",
    "\tbackground-color: white;",
    "\tfont-size: 12px;",
    "",
    "}",
    "",
    "table",
    "{",
    "\tfont-size: 12px;",
    "\twidth: \"100%\";",
    "\tborder-collapse:separate;",
    "\tbackground-color: #689DD4;",
    "        border-bottom: 5px solid white; ",
    "}",
    ".syst",
    "{",
    "\tfont-weight: bold;",
    "        background-color: #DCE1E5;",
    "}",
    ".msgs1",
    "{       ",
    "        font-size: 14px;",
    "        background-color: #FFFFFF;",
    "}",
    ".hdr",
    "{",
    "\tfont-weight: bold;",
    "\tbackground-color: #689DD4;",
    "}",
    "table td{",
    "padding:2px;",
    "}",
    "</style>",
    "</head>",
    "<body onload='window.scrollTo(0, 100000);'>",
    "%1",
    "</body>",
    "</html>",
};

// The entry a template adds after the log: templates open with "%1" (the log), so the new log is the
// old one followed by the template's rest filled with the other values.
std::string fillAfterLog(std::string_view entryTemplate, std::vector<std::string> values) {
    values.insert(values.begin(), std::string());
    return fillMask(entryTemplate.substr(2), values);
}

} // namespace

const std::string& ChatLog::pageTemplate() {
    static const std::string kTemplate = [] {
        std::string text;
        for (std::size_t i = 0; i < std::size(kPageLines); ++i) {
            if (i > 0)
                text += "\r\n";
            text += kPageLines[i];
        }
        return text;
    }();
    return kTemplate;
}

ChatLog::ChatLog(std::string programFolder, char separator, Clock clock)
    : m_programFolder(std::move(programFolder))
    , m_separator(separator)
    , m_clock(clock ? std::move(clock) : Clock(&ChatLog::localTimeStamp)) {
    // The template holds "%1" once and nothing else a mask would change, so filling it with the log
    // is the text before the marker, the log, and the text after it.
    const std::string& page = pageTemplate();
    const std::size_t marker = page.find("%1");
    m_page = page.substr(0, marker) + page.substr(marker + 2);
    m_prefixLength = marker;
    m_suffixLength = page.size() - marker - 2;
}

std::string ChatLog::localTimeStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return buffer;
}

std::string ChatLog::pictureTag(std::string_view name) const {
    return fillMask(m_separator == '\\' ? kWindowsPictureTag : kPosixPictureTag,
                    {m_programFolder, std::string(name)});
}

std::string ChatLog::prepareMessage(std::string_view message) const {
    std::string text = replaceAll(message, "<", "&lt;");
    text = replaceAll(text, "\r\n", "<br>");
    for (const Smiley& smiley : kSmileys)
        text = replaceAll(text, smiley.typed, pictureTag(smiley.picture));
    return text;
}

bool ChatLog::addChatLine(std::string_view text) {
    const std::size_t semicolon = text.find(';');
    if (semicolon == std::string_view::npos)
        return false;
    const std::string author = replaceAll(text.substr(0, semicolon), "<", "&lt;");
    const std::string message = prepareMessage(text.substr(semicolon + 1));
    append(fillAfterLog(kChatLineTemplate, {m_clock(), author, message}));
    return true;
}

void ChatLog::addSystemLine(std::string_view text) {
    append(fillAfterLog(kSystemLineTemplate, {m_clock(), std::string(text)}));
}

std::string_view ChatLog::log() const {
    return std::string_view(m_page).substr(m_prefixLength, m_page.size() - m_prefixLength - m_suffixLength);
}

void ChatLog::append(const std::string& entry) {
    m_page.insert(m_page.size() - m_suffixLength, entry); // in place, before the closing tags
    if (m_pageReady)
        m_pageReady(m_page);
}

} // namespace relquill
