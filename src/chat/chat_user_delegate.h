#pragma once

#include <QIcon>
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
    const QIcon& statusIcon(int iconIndex) const;
    const QIcon& userIcon() const { return m_user; }

private:
    static QIcon sharpIcon(const QString& name);

    QIcon m_online;
    QIcon m_away;
    QIcon m_user;
    QIcon m_none;
};

} // namespace relquill
