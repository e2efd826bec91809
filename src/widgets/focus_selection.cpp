#include "widgets/focus_selection.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QStyledItemDelegate>

namespace relquill {

namespace {

// The highlight a third of the way over the list's background: still plainly the current row, with the
// list's own text colour on it.
QColor unfocusedSelection(const QPalette& palette) {
    const QColor base = palette.color(QPalette::Base);
    const QColor highlight = palette.color(QPalette::Highlight);
    const auto mix = [](int from, int to) { return from + (to - from) * 35 / 100; };
    return QColor(mix(base.red(), highlight.red()), mix(base.green(), highlight.green()),
                  mix(base.blue(), highlight.blue()));
}

class FocusSelectionDelegate : public QStyledItemDelegate {
public:
    explicit FocusSelectionDelegate(QAbstractItemView& view)
        : QStyledItemDelegate(&view)
        , m_view(view) {
        view.installEventFilter(this);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (m_view.hasFocus())
            return;
        // Read at each paint, so a palette that changes later is followed.
        option->palette.setColor(QPalette::Highlight, unfocusedSelection(option->palette));
        option->palette.setColor(QPalette::HighlightedText, option->palette.color(QPalette::Text));
    }

    // Watches the view (whose own events are not an editor's, which the base class filters).
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &m_view)
            return QStyledItemDelegate::eventFilter(watched, event);
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            m_view.viewport()->update();
        return false;
    }

private:
    QAbstractItemView& m_view;
};

} // namespace

void showFocusInSelection(QAbstractItemView& view) {
    view.setItemDelegate(new FocusSelectionDelegate(view));
}

} // namespace relquill
