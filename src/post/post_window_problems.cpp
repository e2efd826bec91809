#include "post/bbcode_highlighter.h"
#include "post/post_window.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>

// The Post window's BBCode problems: how many the last check found, and F8 from one to the next.

namespace relquill {

void PostWindow::countProblems() {
    const std::size_t count = m_highlighter->problems().size();
    m_problems->setText(
        QStringLiteral("Ошибки BBCode: %1 (F8 — к следующей, Shift+F8 — к предыдущей)").arg(count));
    m_problems->setVisible(count > 0);
}

QString PostWindow::problemLine() const {
    return m_problems->isHidden() ? QString() : m_problems->text();
}

int PostWindow::problemAfterCaret(bool forward) const {
    const std::vector<BbcodeHighlighter::Found>& problems = m_highlighter->problems();
    const int count = static_cast<int>(problems.size());
    const int caret = m_editor->textCursor().selectionStart();
    // Still on the problem jumped to last: its neighbour, even one that starts at the same place.
    if (m_problemShown >= 0 && m_problemShown < count && problems[std::size_t(m_problemShown)].start == caret)
        return (m_problemShown + (forward ? 1 : count - 1)) % count;
    if (forward) {
        for (int i = 0; i < count; ++i) {
            if (problems[std::size_t(i)].start > caret)
                return i;
        }
        return 0; // round to the first
    }
    for (int i = count - 1; i >= 0; --i) {
        if (problems[std::size_t(i)].start < caret)
            return i;
    }
    return count - 1; // round to the last
}

void PostWindow::jumpToProblem(bool forward) {
    m_highlighter->checkNow(); // what is on the screen, not what was there before the pause
    const std::vector<BbcodeHighlighter::Found>& problems = m_highlighter->problems();
    if (problems.empty())
        return;
    m_problemShown = problemAfterCaret(forward);
    const BbcodeHighlighter::Found& found = problems[std::size_t(m_problemShown)];
    // The caret goes to the problem's start; a selection there would go with the next key typed.
    QTextCursor cursor(m_editor->document());
    cursor.setPosition(found.start);
    m_editor->setTextCursor(cursor);
    m_editor->setFocus();
    m_problems->setText(
        QStringLiteral("%1/%2: %3").arg(m_problemShown + 1).arg(problems.size()).arg(found.message));
    m_problems->setVisible(true);
}

} // namespace relquill
