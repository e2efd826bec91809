#pragma once

#include "core/release_extras.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace relquill {

// What a crash must not take from the member: one open Release form, or the Post window's title and
// text. Kept in a small private file per form (and one for the post) until the work is saved, closed
// or the program ends cleanly.
struct RecoveryRecord {
    enum class Kind { Form, Post };

    Kind kind = Kind::Form;
    // A form: its section, the release file it was opened from ("" for none), every field's value by
    // identifier, in field order, and the rest of the release (the picked template's name, an edited
    // post, the media, the torrent, the screenshots, the topic).
    std::string section;
    std::string releaseFile;
    std::vector<std::pair<std::string, std::string>> values;
    ReleaseExtras extras;
    // The post.
    std::string title;
    std::string text;

    bool operator==(const RecoveryRecord&) const = default;
};

// The file: a first line "relquill-recovery 1", then one "key hex" line per item (every text as the
// hex of its UTF-8 bytes, so any character and line break survives), and a closing "end" line. Lines
// end in LF. A form's extras other than the template are lines of their own, written only when they
// hold something ("post-title" and "post-text" both, for an edited post); records without them, as
// older programs wrote, read as having none.
std::string serializeRecovery(const RecoveryRecord& record);

// Reads a file written by serializeRecovery. Anything else (another program's file, a newer version,
// a cut-off or altered file) gives no record and a short reason in `problem`.
struct RecoveryParse {
    std::optional<RecoveryRecord> record;
    std::string problem;
};
RecoveryParse parseRecovery(std::string_view bytes);

} // namespace relquill
