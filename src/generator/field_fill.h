#pragma once

#include "generator/field_definition.h"
#include "generator/media_fill.h"

#include <QString>

#include <vector>

namespace relquill {

class FieldPanel;
class MessageBoxes;

// Puts values read from a file into a form's field panels. When some would replace what the member
// filled, it asks "Заменить заполненные поля?" first, naming those fields (No fills only the empty
// ones). Returns what the status line adds: the fields filled (filledFieldsNote).
QString fillFields(const std::vector<FieldPanel*>& panels, const std::vector<FieldDefinition>& fields,
                   const std::vector<MediaFill>& fills, MessageBoxes& boxes, const QString& boxCaption);

} // namespace relquill
