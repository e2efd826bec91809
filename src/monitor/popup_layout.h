#pragma once

#include <array>
#include <string>
#include <string_view>

namespace relquill {

// Size, place, text and animation frames of the new-message popup.

inline constexpr int kPopupWidth = 200;
inline constexpr int kPopupHeight = 50;
inline constexpr int kPopupFrameCount = 24;

// A clipping rectangle; right and bottom are exclusive.
struct ClipRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const ClipRect&) const = default;
};

// The frames in fold-away order: twelve full-width strips closing in on the middle row (tops 2 to
// 24), then twelve strips of that row narrowing to an 8 x 2 piece at the centre. Revealing plays them
// backwards.
std::array<ClipRect, kPopupFrameCount> foldAwayFrames();

struct PopupPlace {
    int left = 0;
    int top = 0;
};

// Above the lower right corner of the whole screen (not the work area), clear of a taskbar.
PopupPlace popupPlace(int screenWidth, int screenHeight);

// The popup's text for the current figures; "%1" inside the figures stays as it is.
std::string popupText(std::string_view figures);

// The popup's text without its first line ("Tarnhall"), for a desktop notice whose summary that is.
std::string noticeBody(std::string_view figures);

// Where a click on the popup takes the member: the forum's private-message inbox.
std::string inboxAddress(std::string_view forumHost);

} // namespace relquill
