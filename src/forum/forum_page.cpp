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

// Bytes of a new-message block worth replacing the unread marker in: counts of full length, with a
// few markers between them.
constexpr std::size_t kLongestMessageBlock = 16 * kLongestPageFigure;

// UTF-8 text of at most kLongestPageFigure characters.
bool isFigureLength(std::string_view text) {
    if (text.size() <= kLongestPageFigure)
        return true;
    if (text.size() > 4 * kLongestPageFigure)
        return false;
    const auto characters = std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80; // every byte but a continuation byte
    });
    return static_cast<std::size_t>(characters) <= kLongestPageFigure;
}

// The blocks of a page search that are short enough to be figures.
std::vector<std::string_view> figureBlocks(std::string_view text, std::string_view start,
                                           std::string_view end) {
    std::vector<std::string_view> blocks = blockSearch(text, start, end).blocks;
    std::erase_if(blocks, [](std::string_view block) { return !isFigureLength(block); });
    return blocks;
}

void lastBlock(std::string_view text, std::string_view start, std::string_view end,
               std::optional<std::string>& figure) {
    for (const std::string_view block : figureBlocks(text, start, end))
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
    // The bound holds for the counts as shown ("2/5"); a block far beyond it is not even looked into.
    for (const std::string_view block : blockSearch(text, "Новых ЛС: <strong>", "</strong></a>").blocks) {
        if (block.size() > kLongestMessageBlock)
            continue;
        std::string counts = replaceAll(block, "</strong>, Непрочитанных сообщений: <strong>", "/");
        if (isFigureLength(counts))
            page.messages = std::move(counts);
    }
    for (const std::string_view block : figureBlocks(text, "/> Выход [ ", " ]"))
        page.names.emplace_back(block);
    page.logInForm = text.find("type=\"password\"") != std::string::npos;
    return page;
}

} // namespace relquill
