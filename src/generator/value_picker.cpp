/*
 * Offers the lines of a list file as toggling rows and emits the marked ones as one text. Each
 * pick reloads the rows into the same window, which accept merely hides, so one instance serves
 * many openings. Signals go out before hiding, and the joining rules live in pickedText.
 */
#include "generator/value_picker.h"

#include "core/file_io.h"
#include "generator/field_definition.h"
#include "generator/value_picker_rules.h"
#include "widgets/desktop_look.h"
#include "widgets/window_sizing.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace relquill {

namespace {

constexpr int kItemHeight = 20;

// A press toggles the value under the mouse and nothing else: moving the mouse with the button held
// would otherwise toggle every value it passes over.
class ToggleList : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override {
        // With no selection change on a move, a drag leaves the toggle made by the press as it is.
        if (event && event->type() == QEvent::MouseMove)
            return QItemSelectionModel::NoUpdate;
        return QListWidget::selectionCommand(index, event);
    }
};

} // namespace

ValuePicker::ValuePicker(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_list(new ToggleList(this))
    , m_ok(new QPushButton(QStringLiteral("OK"), this)) {
    setWindowTitle(QStringLiteral("выделите значения:"));
    setModal(false);
    setSizeGripEnabled(true);
    move(35, 105); // where the frame goes
    setOuterSize(*this, {232, 227}, WindowFrame::SizeableTool);
    setFont(classicFont());

    m_list->setObjectName(QStringLiteral("values"));
    // A click toggles one value; Shift and Ctrl make no ranges.
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    // Rows stay in file order, which is also the order of the values in the result.
    m_list->setSortingEnabled(false);
    // Lets the view measure one row for all, which holds because pick gives every row the same
    // height.
    m_list->setUniformItemSizes(true);

    m_ok->setObjectName(QStringLiteral("ok"));
    m_ok->setFixedHeight(25);
    // Otherwise Enter pressed in the list could trigger the button and finish the choice.
    m_ok->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_list);
    layout->addWidget(m_ok);

    connect(m_ok, &QPushButton::clicked, this, &ValuePicker::accept);
}

QStringList ValuePicker::values() const {
    QStringList out;
    for (int row = 0; row < m_list->count(); ++row)
        out << m_list->item(row)->text();
    return out;
}

// Walking the rows from the top gives list order, whatever order the member clicked in.
QList<int> ValuePicker::markedRows() const {
    QList<int> rows;
    for (int row = 0; row < m_list->count(); ++row)
        if (m_list->item(row)->isSelected())
            rows << row;
    return rows;
}

QString ValuePicker::result() const {
    std::vector<std::string> marked;
    for (int row : markedRows())
        marked.push_back(m_list->item(row)->text().toStdString());
    return QString::fromStdString(pickedText(marked));
}

void ValuePicker::pick(const QString& listFilePath) {
    m_list->clear();
    for (const std::string& value : readListFile(pathFromUtf8(listFilePath.toStdString()))) {
        // Passing the list as parent appends the item and hands over its ownership; clear()
        // deletes it on the next pick.
        auto* item = new QListWidgetItem(QString::fromStdString(value), m_list);
        item->setSizeHint(QSize(0, kItemHeight));
    }
    m_list->clearSelection();
    show();
    raise();
    activateWindow();
}

// Does not call QDialog::accept, so the dialog's own accepted and finished signals are not raised;
// listeners must use picked.
void ValuePicker::accept() {
    const QString text = result();
    emit picked(text);
    hide();
}

// Ignoring the event keeps the window open on a system close request; hide() in accept does not
// pass through here.
void ValuePicker::closeEvent(QCloseEvent* event) {
    event->ignore();
}

} // namespace relquill
