/*
 * Expands each field's torrent template against one torrent's content and info-hash, leaving the
 * walk over the fields to templateFills.
 */
#include "generator/torrent_fill.h"

#include "torrent/torrent_template.h"

namespace relquill {

std::vector<MediaFill> torrentFills(const std::vector<FieldDefinition>& fields, const TorrentContent& content,
                                    std::string_view infoHash) {
    return templateFills(fields, [&](const FieldDefinition& field) {
        // Without a template the field yields empty text.
        return field.torrent.empty() ? std::string()
                                     : expandTorrentTemplate(field.torrent, content, infoHash);
    });
}

} // namespace relquill
