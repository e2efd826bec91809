/*
 * Paints the rows of the user list: background, status icon, then the name shortened to the width
 * left. The constructor loads the icons once; paint() takes the icon index and the name from the
 * model, and statusIcon() turns the index into an icon.
 */
#include "chat/chat_user_delegate.h"

#include "chat/chat_user_model.h"
#include "widgets/drawn_icon.h"

#include <QApplication>
#include <QPainter>

namespace relquill {

ChatUserDelegate::ChatUserDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {
    m_online = sharpIcon(QStringLiteral("icon_online"));
    m_away = sharpIcon(QStringLiteral("icon_away"));
    m_user = sharpIcon(QStringLiteral("icon_user"));
}

// Sharp at whatever scale the screen has.
QIcon ChatUserDelegate::sharpIcon(const QString& name) {
    return drawnIcon(QStringLiteral(":/chat/") + name);
}

const QIcon& ChatUserDelegate::statusIcon(int iconIndex) const {
    switch (iconIndex) {
    case 0:
        return m_online;
    case 1:
        return m_away;
    // ChatUserList::kNoIcon (-1) ends here too; the null icon makes paint() skip the drawing.
    default:
        return m_none;
    }
}

void ChatUserDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& palette = option.palette;
    painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());

    // Centred vertically: in a row 20 high the icon starts (20 - 16) / 2 = 2 pixels down. The text
    // starts 16 + 6 = 22 pixels in, even without an icon, so the names stay aligned.
    const QRect iconRect(option.rect.left() + 2, option.rect.top() + (option.rect.height() - kIconSize) / 2,
                         kIconSize, kIconSize);
    const QIcon& icon = statusIcon(index.data(ChatUserModel::IconRole).toInt());
    if (!icon.isNull())
        icon.paint(painter, iconRect);

    const QRect textRect = option.rect.adjusted(kIconSize + 6, 0, -2, 0);
    painter->setPen(selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text));
    painter->setFont(option.font);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                      option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                    textRect.width()));
    painter->restore();
}

QSize ChatUserDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Replaces the height the base class works out from font and icon; the width stays its own.
    size.setHeight(kRowHeight);
    return size;
}

} // namespace relquill
