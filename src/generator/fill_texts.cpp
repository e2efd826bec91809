/*
 * Builds the two texts about fills, the question before and the note after, from the field each
 * fill points at by index. Both get their names from captionOf, so a field is called the same in
 * each.
 */
#include "generator/fill_texts.h"

namespace relquill {

namespace {

std::string captionOf(const std::vector<FieldDefinition>& fields, std::size_t field) {
    // An index past the definitions gives an empty name instead of reading outside the vector.
    if (field >= fields.size())
        return {};
    const FieldDefinition& definition = fields[field];
    return definition.name.empty() ? definition.identifier : definition.name;
}

} // namespace

std::string replaceQuestionText(const std::string& firstLine, const std::vector<FieldDefinition>& fields,
                                const std::vector<MediaFill>& replacing) {
    std::string text = firstLine;
    for (const MediaFill& fill : replacing)
        text += "\n— " + captionOf(fields, fill.field);
    return text;
}

std::string filledFieldsNote(const std::vector<FieldDefinition>& fields,
                             const std::vector<MediaFill>& applied, bool anyFills) {
    if (applied.empty())
        return anyFills ? " — поля не изменились" : "";
    std::string note = " — заполнено: ";
    for (std::size_t i = 0; i < applied.size(); ++i)
        note += (i ? ", " : "") + captionOf(fields, applied[i].field);
    return note;
}

} // namespace relquill
