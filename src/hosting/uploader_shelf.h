#pragma once

#include "hosting/custom_uploader.h"

#include <filesystem>
#include <string>
#include <vector>

namespace relquill {

// The uploader files the member keeps (the .sxcu files of <program folder>/uploaders/) and the one
// chosen for screenshots (config.ini, [hosting] uploader=NAME).
class UploaderShelf {
public:
    explicit UploaderShelf(std::filesystem::path programFolder);

    // The kept files' names, sorted.
    std::vector<std::string> names() const;
    // The chosen one; the first kept one when none (or one no longer kept) is chosen; "" when none is kept.
    std::string chosen() const;
    bool choose(const std::string& name);
    // Keeps a copy of `file` (after reading it as an uploader) under its own name and chooses it.
    // Returns why not, or "".
    std::string keep(const std::filesystem::path& file);
    // The chosen uploader, read; or why it cannot be used.
    UploaderRead chosenUploader() const;

private:
    std::filesystem::path folder() const;
    std::filesystem::path m_programFolder;
};

} // namespace relquill
