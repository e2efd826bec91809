/*
 * Chooses by elimination: a missing service overrules even an explicit "system", then the member's
 * word counts, and an empty or unknown setting leaves it to `windowsPlaceable`.
 */
#include "monitor/notice_way.h"

#include "core/case_fold.h"
#include "core/text.h"

namespace relquill {

NoticeWay chooseNoticeWay(std::string_view setting, bool windowsPlaceable, bool serviceAvailable) {
    if (!serviceAvailable)
        return NoticeWay::Popup;
    const std::string_view chosen = trimBlanks(setting);
    if (equalsNoCase(chosen, "popup"))
        return NoticeWay::Popup;
    if (equalsNoCase(chosen, "system"))
        return NoticeWay::System;
    return windowsPlaceable ? NoticeWay::Popup : NoticeWay::System;
}

} // namespace relquill
