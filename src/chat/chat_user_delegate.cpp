#include "chat/chat_user_delegate.h"

#include "chat/chat_user_model.h"

#include <QApplication>
#include <QPainter>

// The pictures are compiled into the static Qt-side library, whose resource registration the linker
// would otherwise drop.
static void initChatResources() {
    Q_INIT_RESOURCE(chat);
}

namespace relquill {

ChatUserDelegate::ChatUserDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {
    initChatResources();
    m_online.load(QStringLiteral(":/chat/icon_online.png"));
    m_away.load(QStringLiteral(":/chat/icon_away.png"));
    m_user.load(QStringLiteral(":/chat/icon_user.png"));
}

const QPixmap& ChatUserDelegate::statusIcon(int iconIndex) const {
    switch (iconIndex) {
    case 0:
        return m_online;
    case 1:
        return m_away;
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

    const QRect iconRect(option.rect.left() + 2, option.rect.top() + (option.rect.height() - kIconSize) / 2,
                         kIconSize, kIconSize);
    const QPixmap& icon = statusIcon(index.data(ChatUserModel::IconRole).toInt());
    if (!icon.isNull())
        painter->drawPixmap(iconRect, icon);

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
    size.setHeight(kRowHeight);
    return size;
}

} // namespace relquill
