#pragma once

#include <string>
#include <vector>

namespace relquill {

// `relquill-cli shots MEDIA [--count N] [--out DIR] [--upload FILE.sxcu] [--force]`: screenshots of a
// video, the files written printed one a line; with --upload, uploaded and their BBCode printed instead.
// A picture of the same name is replaced only with --force, and never written through. `arguments` are
// the words after "shots". Returns the exit status: 0 done, 1 failed (nothing written, the cause on standard
// error), 2 a usage error.
int runShotsCommand(const std::vector<std::string>& arguments);

} // namespace relquill
