#pragma once

#include <QString>

class QPlainTextEdit;

namespace relquill {

// What a multi-line editor holds, character for character, with "\n" between its lines.
// QPlainTextEdit::toPlainText() would also turn no-break spaces into plain spaces.
QString editorText(const QPlainTextEdit& editor);

} // namespace relquill
