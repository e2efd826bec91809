#pragma once

#include "cli/cli_options.h"

#include <filesystem>
#include <functional>
#include <string>

namespace relquill {

// `relquill-cli torrent PATH [-o FILE.torrent] [--announce URL|-] [--announce-file FILE]
// [--section NAME] [--piece-size KIB] [--source TAG] [--hybrid] [--force]`: makes the release's
// .torrent. `given` is the command line read; `sectionOf` gives the catalogue's spelling of a
// section (and throws when there is none); `storedAnnounce` the announce address of the secret store
// ("" for none), asked only when no address is given ("-" reads it from standard input). Messages go to
// standard error, progress too when it is a terminal; the result line to standard output. Returns the exit
// status: 0 done, 1 failed (nothing written); throws CliUsageError for options that do not fit together
// or a piece size that is none.
int runTorrentCommand(const std::filesystem::path& root, const CliCall& given,
                      const std::function<std::string(const std::string&)>& sectionOf,
                      const std::function<std::string()>& storedAnnounce);

} // namespace relquill
