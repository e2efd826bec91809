#pragma once

#include <string>

namespace relquill {

// What a release holds besides its field values, kept in the release file (in a section of its own,
// which other readers of release files pass over) and in the recovery record of its form. Every text
// is UTF-8; "" means none.
struct ReleaseExtras {
    std::string templateName; // the template picked last (a file name in the section's tpl/ folder)
    // The post as the member edited it in the Post window; only when `postEdited`.
    bool postEdited = false;
    std::string postTitle;
    std::string postText;     // as the Post window's editor holds it
    std::string mediaPath;    // the media file or folder dropped last
    std::string torrentPath;  // the .torrent made last
    std::string shots;        // the uploaded screenshots, as the screenshot strip gave them (BBCode)
    std::string topicAddress; // the published topic
    std::string formSize;     // the form's size as it was last kept, "WIDTHxHEIGHT" (client area)

    bool operator==(const ReleaseExtras&) const = default;
};

} // namespace relquill
