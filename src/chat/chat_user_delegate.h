#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

namespace relquill {

// Draws a user row of the chat's user list: the status icon (when the row has an icon entry), then
// the name. Rows are 20 pixels high.
class ChatUserDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 20;
    static constexpr int kIconSize = 16;

    explicit ChatUserDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The status icons by icon index: 0 online, 1 away; the "user" picture is loaded with them.
    const QPixmap& statusIcon(int iconIndex) const;
    const QPixmap& userIcon() const { return m_user; }

private:
    QPixmap m_online;
    QPixmap m_away;
    QPixmap m_user;
    QPixmap m_none;
};

} // namespace relquill
