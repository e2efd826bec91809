#pragma once

#include <string>
#include <vector>

namespace relquill {

// `relquill-cli shots MEDIA [--count N] [--out DIR] [--upload FILE.sxcu]`: screenshots of a video, the
// files written printed one a line; with --upload, uploaded and their BBCode printed instead. `arguments` are
// the words after "shots". Returns the exit status: 0 done, 1 failed (nothing written, the cause on standard
// error), 2 a usage error.
int runShotsCommand(const std::vector<std::string>& arguments);

} // namespace relquill
