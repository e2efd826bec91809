/*
 * Shows ChatUserList to Qt's views: changes are passed on to the list and announced through the
 * model signals, so that attached views keep the right row count and repaint. Text is converted
 * between QString and UTF-8 here.
 */
#include "chat/chat_user_model.h"

namespace relquill {

int ChatUserModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row of this flat list, and rows have no children.
    return parent.isValid() ? 0 : m_users.size();
}

QVariant ChatUserModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_users.size())
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromStdString(m_users.nameAt(index.row()));
    if (role == IconRole)
        return m_users.iconAt(index.row());
    return {};
}

void ChatUserModel::clear() {
    beginResetModel();
    m_users.clear();
    endResetModel();
}

void ChatUserModel::add(const QString& status, const QString& name) {
    // An icon entry may land on an earlier row when the lists are out of line, so every row may change.
    const int row = m_users.size();
    beginInsertRows({}, row, row);
    m_users.add(status.toStdString(), name.toStdString());
    endInsertRows();
    if (row > 0)
        emit dataChanged(index(0), index(row - 1), {IconRole});
}

int ChatUserModel::find(const QString& name) const {
    return m_users.find(name.toStdString());
}

void ChatUserModel::removeAt(int row) {
    // find() returns -1 for an unknown name. It must be stopped before beginRemoveRows(), which
    // may announce only rows that exist.
    if (row < 0 || row >= m_users.size())
        return;
    beginRemoveRows({}, row, row);
    m_users.removeAt(row);
    endRemoveRows();
}

void ChatUserModel::setStatusAt(int row, const QString& status) {
    // An unknown status or a row without an icon entry changes nothing, so nothing is announced.
    if (m_users.setStatusAt(row, status.toStdString()))
        emit dataChanged(index(row), index(row), {IconRole});
}

} // namespace relquill
