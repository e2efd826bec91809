#pragma once

#include "generator/media_fill.h"
#include "torrent/torrent_content.h"

#include <string_view>
#include <vector>

namespace relquill {

// What every field with a Torrent= template gets from the release's torrent (its content and
// info-hash), in field order, by the rules of mediaFills; mediaFillsToApply picks the ones to make.
std::vector<MediaFill> torrentFills(const std::vector<FieldDefinition>& fields, const TorrentContent& content,
                                    std::string_view infoHash);

} // namespace relquill
