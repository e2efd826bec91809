#pragma once

#include "cli/cli_options.h"

namespace relquill {

// `relquill-cli shots MEDIA [--count N] [--out DIR] [--upload FILE.sxcu] [--force]`: screenshots of a
// video, or of the largest video of a release folder, the files written printed one a line; with
// --upload, uploaded and their BBCode printed instead, the pictures then written to a folder of the
// run's own that is removed after it, unless --out names where to keep them. A picture of the same
// name is replaced only with --force, and never written through. Returns the exit status: 0 done, 1
// failed (nothing written, the cause on standard error); throws CliUsageError for a --count that is no
// count, CliFailure for a folder without video.
int runShotsCommand(const CliCall& call);

} // namespace relquill
