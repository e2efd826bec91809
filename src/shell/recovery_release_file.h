#pragma once

#include "core/recovery_record.h"

namespace relquill {

// A record left in the recovery folder may have been made by anyone who had the program folder, so the
// release file it names is not taken on its word: a restored form that keeps it saves over that file
// without asking. It is kept only when it names an existing regular file (not a link) called "*.rql"
// whose section is the record's; otherwise the form comes back without a release file, and its first
// save asks where.
bool isTrustedReleaseFile(const RecoveryRecord& record);
RecoveryRecord withTrustedReleaseFile(RecoveryRecord record);

} // namespace relquill
