/*
 * Shows text literally, by escaping it for hints and fixing the format for labels.
 */
#include "widgets/plain_text.h"

#include <QLabel>

namespace relquill {

QString plainHint(const QString& text) {
    if (text.isEmpty())
        return text; // an empty hint is no hint at all
    QString shown = text;
    if (shown.size() > kLongestHint) {
        // Cutting between the halves of a surrogate pair would leave a broken character, so 1999
        // units are kept instead of 2000.
        const bool splitsPair = shown.at(kLongestHint - 1).isHighSurrogate();
        shown = shown.left(splitsPair ? kLongestHint - 1 : kLongestHint) + QChar(0x2026);
    }
    return QStringLiteral("<p style='white-space:pre-wrap'>") + shown.toHtmlEscaped() +
           QStringLiteral("</p>");
}

void setPlainText(QLabel& label, const QString& text) {
    label.setTextFormat(Qt::PlainText);
    label.setText(text);
}

} // namespace relquill
