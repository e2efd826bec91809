/*
 * Switches an editor between its usual font and a fixed-width one. The checkable action holds the
 * state: a new text or a click in the context menu toggles it, and its signal changes the font.
 */
#include "post/report_font.h"

#include "post/report_columns.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QMenu>
#include <QPlainTextEdit>

#include <memory>

namespace relquill {

ReportFont::ReportFont(QPlainTextEdit& editor)
    : QObject(&editor)
    , m_editor(editor)
    , m_action(new QAction(QStringLiteral("моноширинный шрифт"), this)) {
    m_action->setCheckable(true);
    connect(m_action, &QAction::toggled, this, &ReportFont::apply);
    editor.installEventFilter(this);
}

void ReportFont::follow(const QString& text) {
    // A new text overrides a choice made by hand. toggled fires only on a change, so a text of the
    // same kind leaves the font alone.
    m_action->setChecked(holdsColumnReport(text.toStdString()));
}

void ReportFont::apply(bool fixed) {
    if (!fixed) {
        m_editor.setFont(QFont()); // back to the window's font
        return;
    }
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // As large as the window's own text, so switching does not make the post jump in size.
    const QFont usual = m_editor.parentWidget() ? m_editor.parentWidget()->font() : m_editor.font();
    // A QFont sized in pixels reports -1 points, hence the second branch.
    if (usual.pointSizeF() > 0)
        font.setPointSizeF(usual.pointSizeF());
    else if (usual.pixelSize() > 0)
        font.setPixelSize(usual.pixelSize());
    m_editor.setFont(font);
}

bool ReportFont::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &m_editor || event->type() != QEvent::ContextMenu)
        return false;
    // The caller owns the standard menu, so it is deleted here; m_action belongs to this object
    // and outlives it.
    const std::unique_ptr<QMenu> menu(m_editor.createStandardContextMenu());
    menu->addSeparator();
    menu->addAction(m_action);
    menu->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
    return true;
}

} // namespace relquill
