#pragma once

#include "generator/field_definition.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace relquill {

// One uploaded screenshot: its address and its thumbnail's (empty when the host gives none). Both are
// already safe inside BBCode (see safeImageAddress).
struct HostedShot {
    std::string url;
    std::string thumbnail;
};

inline constexpr std::string_view kDefaultShotTemplate = "[url=%url%][img]%thumb%[/img][/url]";
inline constexpr std::string_view kShotWithoutThumbnail = "[img]%url%[/img]";

// The first field with Shots= (its count from 1 to 50), which receives the screenshots' BBCode.
std::optional<std::size_t> shotsField(const std::vector<FieldDefinition>& fields);

// The BBCode of all screenshots, one after another separated by `separator`: each by the field's
// ShotTemplate (default kDefaultShotTemplate) with %url% and %thumb% replaced in one pass (an address
// is never read again for placeholders). A picture without a thumbnail, whose template wants one,
// goes by kShotWithoutThumbnail.
std::string shotsBbcode(std::string_view shotTemplate, const std::vector<HostedShot>& shots,
                        std::string_view separator = " ");

// The video to take screenshots of for a dropped `path`: the file itself, or in a dropped folder the
// largest video file (by its ending) in it or in its folders one level down. Empty when there is none.
std::filesystem::path shotVideo(const std::filesystem::path& path);

} // namespace relquill
