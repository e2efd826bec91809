#pragma once

#include "generator/field_definition.h"
#include "generator/media_fill.h"

#include <string>
#include <vector>

namespace relquill {

// What the member reads about fields filled from a file (MediaInfo, a torrent). Fields are named by
// their captions (their identifiers where a caption is empty), in field order.

// The question before filled fields are replaced: `firstLine`, then "— CAPTION" for each field that
// `replacing` would change, one a line.
std::string replaceQuestionText(const std::string& firstLine, const std::vector<FieldDefinition>& fields,
                                const std::vector<MediaFill>& replacing);

// What the status line adds after the fills were made: " — заполнено: A, B" for the fields changed,
// " — поля не изменились" when there were fills but none changed a field, "" when there were none.
std::string filledFieldsNote(const std::vector<FieldDefinition>& fields,
                             const std::vector<MediaFill>& applied, bool anyFills);

} // namespace relquill
