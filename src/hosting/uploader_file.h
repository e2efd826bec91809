#pragma once

#include "hosting/custom_uploader.h"

#include <string_view>

namespace relquill {

// Reads a custom uploader file (.sxcu, a JSON object) and checks it as checkCustomUploader does; a
// file that is no JSON object is refused, saying where it breaks.
UploaderRead readCustomUploader(std::string_view bytes);

} // namespace relquill
