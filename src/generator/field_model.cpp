/*
 * Keeps field values under one line-break rule. Text for a memo passes through memoText on the way
 * in, so a text field's m_text has CR LF breaks alone, and value() applies the final-break rule on
 * the way out without changing what the control shows.
 */
#include "generator/field_model.h"

namespace relquill {

std::string memoText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A CR takes the LF after it along, so the pair counts as one break and "a\r\nb" stays two
        // lines.
        if (c == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += "\r\n";
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::string textFieldValue(std::string_view memo) {
    std::string text = memoText(memo);
    if (text.size() >= 2 && text.ends_with("\r\n")) {
        const std::string_view rest = std::string_view(text).substr(0, text.size() - 2);
        // "a\r\n" leaves "a" and loses its break; "a\r\n\r\n" leaves "a\r\n" and a lone "\r\n"
        // leaves nothing, so both stay whole.
        const bool lineBeforeEmpty = rest.empty() || rest.ends_with("\r\n");
        if (!lineBeforeEmpty)
            text.resize(text.size() - 2);
    }
    return text;
}

std::string memoAfterSetValue(std::string_view memo, std::string_view value) {
    std::string text = memoText(memo);
    // Adding "b" to "a" or to "a\r\n" gives "a\r\nb" both times.
    const bool lastLineEmpty = text.empty() || text.ends_with("\r\n");
    if (!lastLineEmpty)
        text += "\r\n";
    text += memoText(value);
    return text;
}

void FieldModel::setValue(std::string_view value) {
    if (!m_kind)
        return;
    if (*m_kind == FieldKind::Text)
        m_text = memoAfterSetValue(m_text, value);
    else
        m_text = value;
}

void FieldModel::setPicked(std::string_view value) {
    if (m_kind == FieldKind::Combobox)
        m_text = value;
}

void FieldModel::setControlText(std::string_view text) {
    if (!m_kind)
        return;
    m_text = *m_kind == FieldKind::Text ? memoText(text) : std::string(text);
}

std::string FieldModel::value() const {
    if (!m_kind)
        return {};
    return *m_kind == FieldKind::Text ? textFieldValue(m_text) : m_text;
}

} // namespace relquill
