/*
 * Works out which fields new values would go to, without touching the form. templateFills expands
 * a text per field and passes it through FieldModel; mediaFills is the same walk with the Media=
 * templates as its source. The remaining functions hold the resulting fills against the current
 * values, matched by field number.
 */
#include "generator/media_fill.h"

#include "core/text.h"
#include "generator/field_model.h"
#include "media/media_template.h"

namespace relquill {

namespace {

// A list of values shorter than the field list counts as blank fields; the static string keeps the
// returned reference valid after the call.
const std::string& valueOf(const std::vector<std::string>& values, std::size_t field) {
    static const std::string kNone;
    return field < values.size() ? values[field] : kNone;
}

bool isFilled(const std::string& value) {
    return value.find_first_not_of(" \t\r\n") != std::string::npos;
}

} // namespace

std::vector<MediaFill> mediaFills(const std::vector<FieldDefinition>& fields, const MediaProperties& media) {
    return templateFills(fields, [&](const FieldDefinition& field) {
        return field.media.empty() ? std::string() : expandMediaTemplate(field.media, media);
    });
}

std::vector<MediaFill> templateFills(const std::vector<FieldDefinition>& fields,
                                     const std::function<std::string(const FieldDefinition&)>& expand) {
    std::vector<MediaFill> fills;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldDefinition& field = fields[i];
        if (!field.kind)
            continue;
        std::string text = expand(field);
        if (text.empty())
            continue;
        if (field.kind != FieldKind::Text)
            text = replaceAll(replaceAll(memoText(text), "\r\n", ", "), "\t", " ");
        // The fill has to hold the value as the field itself would give it, or the comparisons
        // below would see a change where there is none.
        FieldModel model(field.kind);
        model.setControlText(text);
        fills.push_back({i, model.value()});
    }
    return fills;
}

std::vector<MediaFill> mediaFillsReplacing(const std::vector<MediaFill>& fills,
                                           const std::vector<std::string>& values) {
    std::vector<MediaFill> replacing;
    for (const MediaFill& fill : fills) {
        const std::string& value = valueOf(values, fill.field);
        if (isFilled(value) && value != fill.value)
            replacing.push_back(fill);
    }
    return replacing;
}

bool mediaFillsReplaceFilled(const std::vector<MediaFill>& fills, const std::vector<std::string>& values) {
    return !mediaFillsReplacing(fills, values).empty();
}

std::vector<MediaFill> mediaFillsToApply(const std::vector<MediaFill>& fills,
                                         const std::vector<std::string>& values, bool replaceFilled) {
    std::vector<MediaFill> apply;
    for (const MediaFill& fill : fills) {
        const std::string& value = valueOf(values, fill.field);
        // With values "", "x", "y" and fills "a", "x", "z", the first is applied, the second
        // skipped as unchanged, and the third applied only with replaceFilled.
        if (value == fill.value || (isFilled(value) && !replaceFilled))
            continue;
        apply.push_back(fill);
    }
    return apply;
}

} // namespace relquill
