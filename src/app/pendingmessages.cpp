/*
 * Keeps the waiting messages in one list, in the order they were added, and presents it to views
 * as a flat model. Messages are addressed by id, since row numbers shift with each removal; rowOf
 * searches for the current row at each use. Both changes to the list happen between the model's
 * begin and end calls, and countChanged follows once the new size is in place.
 */
#include "app/pendingmessages.h"

#include <algorithm>

namespace Launcher {

PendingMessages::PendingMessages(QObject *parent)
    : QAbstractListModel(parent)
{
}

int PendingMessages::add(const QString &text, MessageKind kind, qint64 notice)
{
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    // Incremented before use, so the first id is 1 and 0 stays free for messageOfNotice to mean
    // "none".
    m_rows.append({++m_lastId, text, kind, notice});
    endInsertRows();
    Q_EMIT countChanged();
    return m_lastId;
}

bool PendingMessages::remove(int id)
{
    const qsizetype row = rowOf(id);
    if (row < 0)
        return false;
    beginRemoveRows({}, int(row), int(row));
    m_rows.removeAt(row);
    endRemoveRows();
    Q_EMIT countChanged();
    return true;
}

std::optional<MessageKind> PendingMessages::kindOf(int id) const
{
    const qsizetype row = rowOf(id);
    return row < 0 ? std::nullopt : std::optional(m_rows[row].kind);
}

qint64 PendingMessages::noticeOf(int id) const
{
    const qsizetype row = rowOf(id);
    return row < 0 ? 0 : m_rows[row].notice;
}

int PendingMessages::messageOfNotice(qint64 notice) const
{
    // Ordinary messages store 0 as their notice, so a search for 0 would wrongly match the first
    // of them.
    if (notice <= 0)
        return 0;
    const auto found = std::find_if(m_rows.cbegin(), m_rows.cend(),
                                    [notice](const Message &message) { return message.notice == notice; });
    return found == m_rows.cend() ? 0 : found->id;
}

qsizetype PendingMessages::rowOf(int id) const
{
    const auto found = std::find_if(m_rows.cbegin(), m_rows.cend(),
                                    [id](const Message &message) { return message.id == id; });
    return found == m_rows.cend() ? -1 : found - m_rows.cbegin();
}

int PendingMessages::rowCount(const QModelIndex &parent) const
{
    // A valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PendingMessages::data(const QModelIndex &index, int role) const
{
    // Keeps the unchecked list access below in range: an index that is invalid, past the end or
    // from another model gives an empty value.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Message &message = m_rows[index.row()];
    switch (role) {
    case IdRole:
        return message.id;
    case TextRole:
    case Qt::DisplayRole:
        return message.text;
    case KindRole:
        return QVariant::fromValue(message.kind);
    default:
        return {};
    }
}

QHash<int, QByteArray> PendingMessages::roleNames() const
{
    return {{IdRole, "messageId"}, {TextRole, "text"}, {KindRole, "kind"}};
}

} // namespace Launcher
