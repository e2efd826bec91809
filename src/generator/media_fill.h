#pragma once

#include "generator/field_definition.h"
#include "media/media_properties.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace relquill {

// One field's new value from a media file.
struct MediaFill {
    std::size_t field = 0; // the field's number
    std::string value;     // the field's value, after the field's own value rules

    bool operator==(const MediaFill&) const = default;
};

// What every field with a Media= template gets from `media`, in field order. Fields whose template
// gives nothing, and fields of no kind, are left out. A single-line field ("word", "combobox") gets
// each line break of its value as ", ".
std::vector<MediaFill> mediaFills(const std::vector<FieldDefinition>& fields, const MediaProperties& media);

// What every field gets from `expand` ("" for nothing), by the rules of mediaFills.
std::vector<MediaFill> templateFills(const std::vector<FieldDefinition>& fields,
                                     const std::function<std::string(const FieldDefinition&)>& expand);

// The fills that would change a field the member already filled (one holding more than blanks).
std::vector<MediaFill> mediaFillsReplacing(const std::vector<MediaFill>& fills,
                                           const std::vector<std::string>& values);
// Whether there is any such fill.
bool mediaFillsReplaceFilled(const std::vector<MediaFill>& fills, const std::vector<std::string>& values);

// The fills to make: all of them when filled fields may be replaced, else those of blank fields only.
// A fill that leaves its field as it is, is left out either way.
std::vector<MediaFill> mediaFillsToApply(const std::vector<MediaFill>& fills,
                                         const std::vector<std::string>& values, bool replaceFilled);

} // namespace relquill
