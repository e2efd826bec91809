/*
 * Takes an editor's raw text, where Unicode separators mark paragraphs and soft breaks, and turns
 * both into newlines.
 */
#include "widgets/editor_text.h"

#include <QPlainTextEdit>
#include <QTextDocument>

namespace relquill {

QString editorText(const QPlainTextEdit& editor) {
    QString text = editor.document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    return text;
}

} // namespace relquill
