/*
 * Reads what every panel holds, works out which fills would replace something, asks once about
 * those, then writes the agreed fills and returns the note for the status line. Panels and
 * definitions are matched by position, so both vectors must list the fields in the same order.
 */
#include "generator/field_fill.h"

#include "generator/field_panel.h"
#include "generator/fill_texts.h"
#include "platform/message_boxes.h"

namespace relquill {

QString fillFields(const std::vector<FieldPanel*>& panels, const std::vector<FieldDefinition>& fields,
                   const std::vector<MediaFill>& fills, MessageBoxes& boxes, const QString& boxCaption) {
    std::vector<std::string> values;
    for (const FieldPanel* panel : panels)
        values.push_back(panel->value().toStdString());
    // Stays true when no filled field is at stake, so no question appears.
    bool replaceFilled = true;
    if (const std::vector<MediaFill> replacing = mediaFillsReplacing(fills, values); !replacing.empty()) {
        const std::string question = replaceQuestionText("Заменить заполненные поля?", fields, replacing);
        replaceFilled =
            boxes.askYesNo(QString::fromStdString(question), boxCaption, MessageBoxes::Icon::Question);
    }
    const std::vector<MediaFill> applied = mediaFillsToApply(fills, values, replaceFilled);
    for (const MediaFill& fill : applied) {
        // replaceValue, since setValue would append to a memo.
        if (fill.field < panels.size())
            panels[fill.field]->replaceValue(QString::fromStdString(fill.value));
    }
    return QString::fromStdString(filledFieldsNote(fields, applied, !fills.empty()));
}

} // namespace relquill
