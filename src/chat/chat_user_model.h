#pragma once

#include "chat/chat_user_list.h"

#include <QAbstractListModel>

namespace relquill {

// The chat's user list for a list view: each row's name, and the icon entry at the same position
// under IconRole (ChatUserList::kNoIcon when there is none).
class ChatUserModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int IconRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void clear();
    void add(const QString& status, const QString& name);
    int find(const QString& name) const;
    void removeAt(int row);
    void setStatusAt(int row, const QString& status);

    const ChatUserList& users() const { return m_users; }

private:
    ChatUserList m_users;
};

} // namespace relquill
