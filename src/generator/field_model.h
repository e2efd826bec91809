#pragma once

#include "generator/field_definition.h"

#include <optional>
#include <string>
#include <string_view>

namespace relquill {

// The value rules of a field, shared by the field panels and by tools that load a release without a
// window, so both give the same values.

// The longest value a one-line field ("word", "combobox") holds, in UTF-16 code units as its control
// counts them: the longest line a post holds. The form cuts a longer value and says so.
inline constexpr int kLongestFieldLine = 20000;

// A memo's text in the form's line convention: every line break (CR LF, lone CR, lone LF) becomes
// CR LF, as a multi-line editor shows and gives back lines.
std::string memoText(std::string_view text);

// The value of a "text" field whose memo holds `memo`: lines joined by CR LF, and a line break at the
// very end dropped when the line before it is not empty (so finishing with Enter adds nothing).
std::string textFieldValue(std::string_view memo);

// The memo after `set value`: the text is appended, preceded by CR LF when the memo's last line is not
// empty (for an empty memo this is the same as setting it).
std::string memoAfterSetValue(std::string_view memo, std::string_view value);

// One field as the form holds it: its kind and what its input control shows.
class FieldModel {
public:
    FieldModel() = default;
    explicit FieldModel(std::optional<FieldKind> kind)
        : m_kind(kind) {}

    std::optional<FieldKind> kind() const { return m_kind; }

    // A stored value (release file): "word" and "combobox" replace the text, "text" appends to the
    // memo; a field of no kind keeps nothing.
    void setValue(std::string_view value);
    // The value picker's answer: the combo box's text line. Other kinds have no text line to fill.
    void setPicked(std::string_view value);
    // What the member typed or picked, as the control gives it.
    void setControlText(std::string_view text);

    // The text the input control shows (for "text", lines separated by CR LF).
    const std::string& controlText() const { return m_text; }
    // The field's value: the control's text ("text": with the final-line-break rule); "" for no kind.
    std::string value() const;

private:
    std::optional<FieldKind> m_kind;
    std::string m_text;
};

} // namespace relquill
