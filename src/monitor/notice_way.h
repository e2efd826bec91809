#pragma once

#include <string_view>

namespace relquill {

// How a new private message is announced: the program's own popup in the corner of the screen, or a
// notice through the desktop's notification service.
enum class NoticeWay { Popup, System };

// `setting` is config.ini's [general] notify ("popup", "system", or anything else for the default).
// The default is the desktop's notices where the program cannot place its own windows (a Wayland
// session); without a notification service it is always the popup.
NoticeWay chooseNoticeWay(std::string_view setting, bool windowsPlaceable, bool serviceAvailable);

} // namespace relquill
