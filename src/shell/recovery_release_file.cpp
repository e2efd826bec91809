/*
 * Lets a recovered record keep its release file name only if it is a form's, has a section and
 * names a regular file holding that same section; otherwise the name alone is cleared.
 */
#include "shell/recovery_release_file.h"

#include "core/file_io.h"
#include "generator/release_file.h"

#include <filesystem>
#include <system_error>

namespace relquill {

bool isTrustedReleaseFile(const RecoveryRecord& record) {
    if (record.kind != RecoveryRecord::Kind::Form || record.section.empty() ||
        !isReleaseFileName(record.releaseFile))
        return false;
    const std::filesystem::path file = pathFromUtf8(record.releaseFile);
    std::error_code error;
    // symlink_status() does not follow a link, so a link is refused. A missing file is not regular
    // either, and is not read.
    return std::filesystem::symlink_status(file, error).type() == std::filesystem::file_type::regular &&
           readReleaseSection(file) == record.section;
}

RecoveryRecord withTrustedReleaseFile(RecoveryRecord record) {
    if (!record.releaseFile.empty() && !isTrustedReleaseFile(record))
        record.releaseFile.clear();
    return record;
}

} // namespace relquill
