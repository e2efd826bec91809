#pragma once

#include "hosting/custom_uploader.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace relquill {

struct ShotsUpload {
    std::string bbcode; // of every picture, when all were uploaded
    std::string error;  // else the first picture's cause
};

// The uploader file `file`, read; or why it cannot be used (in `error`).
std::optional<CustomUploader> readUploaderFile(const std::filesystem::path& file, std::string& error);

// Uploads `pictures` with `uploader` (waiting for the host) and gives the BBCode of all of them by the
// default screenshot template, one a line.
ShotsUpload uploadShots(const std::vector<std::filesystem::path>& pictures, const CustomUploader& uploader);

} // namespace relquill
