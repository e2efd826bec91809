#include "forum/forum_page.h"

#include "core/cp1251.h"
#include "core/text.h"
#include "relquill/build_config.h"

#include <algorithm>

namespace relquill {

namespace {

Capture capture(std::string_view text, std::string_view start, std::string_view end) {
    const BlockSearchResult found = blockSearch(text, start, end);
    Capture result;
    result.failed = found.failed;
    for (const std::string_view block : found.blocks)
        result.blocks.emplace_back(block);
    return result;
}

void lastBlock(std::string_view text, std::string_view start, std::string_view end,
               std::optional<std::string>& figure) {
    for (const std::string_view block : blockSearch(text, start, end).blocks)
        figure = std::string(block);
}

} // namespace

Capture captureFormIds(std::string_view replyBytes) {
    return capture(cp1251ToUtf8(replyBytes), "<input type=\"hidden\" name=\"sid\" value=\"", "\"");
}

Capture captureSessionIds(std::string_view replyBytes, bool https) {
    const std::string text = cp1251ToUtf8(replyBytes);
    const auto redirect = [&text](std::string_view scheme) {
        return capture(text,
                       "url=" + std::string(scheme) + "://" + build::kForumHost + "/index.php?sid=", "\"");
    };
    if (https) {
        Capture secure = redirect("https");
        if (!secure.blocks.empty())
            return secure;
    }
    return redirect("http");
}

bool isForumId(std::string_view text) {
    constexpr std::size_t kLongest = 64;
    const auto latinLetterOrDigit = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    };
    return !text.empty() && text.size() <= kLongest &&
           std::all_of(text.begin(), text.end(), latinLetterOrDigit);
}

std::optional<std::string> firstForumId(const Capture& capture) {
    const auto found = std::find_if(capture.blocks.begin(), capture.blocks.end(),
                                    [](const std::string& block) { return isForumId(block); });
    if (found == capture.blocks.end())
        return std::nullopt;
    return *found;
}

ForumPage readForumPage(std::string_view replyBytes) {
    // Narrowing and widening again gives exactly the text the code page can show, as UTF-8.
    const std::string text = cp1251ToUtf8(utf8ToCp1251(replyBytes, true));
    ForumPage page;
    lastBlock(text, "<a title=\"Раздал\" href=\"#\">", "</a>", page.uploaded);
    lastBlock(text, "<a title=\"Скачал\" href=\"#\">", "</a>", page.downloaded);
    lastBlock(text, "<a title=\"Ратио\" href=\"#\">", "</a>", page.ratio);
    for (const std::string_view block : blockSearch(text, "Новых ЛС: <strong>", "</strong></a>").blocks)
        page.messages = replaceAll(block, "</strong>, Непрочитанных сообщений: <strong>", "/");
    for (const std::string_view block : blockSearch(text, "/> Выход [ ", " ]").blocks)
        page.names.emplace_back(block);
    page.logInForm = text.find("type=\"password\"") != std::string::npos;
    return page;
}

} // namespace relquill
