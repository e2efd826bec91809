/*
 * Plain calculations for the popup and its desktop counterpart; both wordings come from one
 * template, so a change to it reaches both.
 */
#include "monitor/popup_layout.h"

#include "core/text.h"

namespace relquill {

std::array<ClipRect, kPopupFrameCount> foldAwayFrames() {
    std::array<ClipRect, kPopupFrameCount> frames;
    for (int k = 1; k <= 12; ++k)
        frames[k - 1] = {0, 2 * k, kPopupWidth, kPopupHeight - 2 * k};
    // Continues from index 12, where the first loop ended on {0, 24, 200, 26}: m = 1 gives {8, 24,
    // 192, 26} and m = 12 fills index 23 with {96, 24, 104, 26}.
    for (int m = 1; m <= 12; ++m)
        frames[11 + m] = {8 * m, 24, kPopupWidth - 8 * m, 26};
    return frames;
}

PopupPlace popupPlace(int screenWidth, int screenHeight) {
    return {screenWidth - kPopupWidth - 5, screenHeight - kPopupHeight - 50};
}

std::string popupText(std::string_view figures) {
    return fillMask("Tarnhall\r\n У Вас новое сообщение!\r\n Всего новых: %1", {std::string(figures)});
}

std::string noticeBody(std::string_view figures) {
    std::string body;
    const std::string text = popupText(figures);
    const auto lines = splitLines(text);
    for (std::size_t i = 1; i < lines.size(); ++i) { // the first line is the notice's summary
        if (!body.empty())
            body += '\n';
        // Trimming drops the space that indents these lines in the popup.
        body += trimBlanks(lines[i]);
    }
    return body;
}

std::string inboxAddress(std::string_view forumHost) {
    return "http://" + std::string(forumHost) + "/ucp.php?i=pm&folder=inbox";
}

} // namespace relquill
