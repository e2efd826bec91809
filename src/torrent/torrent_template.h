#pragma once

#include "torrent/torrent_content.h"

#include <string>
#include <string_view>

namespace relquill {

// A field's Torrent= template: what the field gets from the release's torrent once it is made.
//
//   %size%       the total size, as members write sizes ("1.37 GB", the rule of Media='s :size)
//   %files%      the number of files
//   %list%       one line a file: its path in the torrent and its size ("Субтитры/рус.srt (40 KB)")
//   %infohash%   the torrent's info-hash, 40 upper-case hex digits
//   /r/n         a line break (CR LF)
//   %%           one "%"
//
// Placeholder names ignore letter case; anything else (an unknown %name% too) is copied as written.
std::string expandTorrentTemplate(std::string_view torrentTemplate, const TorrentContent& content,
                                  std::string_view infoHash);

} // namespace relquill
