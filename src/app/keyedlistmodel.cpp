#include "app/keyedlistmodel.h"

#include <QSet>

#include <algorithm>

namespace Launcher {

namespace {

const QString entryRoleName = QStringLiteral("entry");
constexpr int firstRole = Qt::UserRole + 1;

// Counts, over the entries that stay, how many of those before a given one are still waiting for
// their place: with it a move's source row is found in log n, so a new list of thousands that
// reorders many entries still costs n log n rather than n squared.
class WaitingCount
{
public:
    explicit WaitingCount(qsizetype size)
        : m_tree(size + 1, 0)
    {
        for (qsizetype i = 1; i <= size; ++i) {
            m_tree[i] += 1;
            const qsizetype parent = i + (i & -i);
            if (parent <= size)
                m_tree[parent] += m_tree[i];
        }
    }
    // How many of the positions below `position` still wait.
    qsizetype before(qsizetype position) const
    {
        qsizetype sum = 0;
        for (qsizetype i = position; i > 0; i -= i & -i)
            sum += m_tree[i];
        return sum;
    }
    void place(qsizetype position)
    {
        for (qsizetype i = position + 1; i < m_tree.size(); i += i & -i)
            m_tree[i] -= 1;
    }

private:
    QList<qsizetype> m_tree;
};

} // namespace

KeyedListModel::KeyedListModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_roles{entryRoleName}
{
}

QVariantList KeyedListModel::rows() const
{
    QVariantList rows;
    rows.reserve(m_rows.size());
    for (const Row &row : m_rows)
        rows.append(row.entry);
    return rows;
}

void KeyedListModel::setRows(const QVariantList &rows)
{
    QList<Row> next = keyedRows(rows);
    const qsizetype countBefore = m_rows.size();
    m_touched = false;
    if (addsRoles(next)) {
        addRoles(next);
        // A view reads the role names when it builds its first row: while it has none the new
        // ones are simply there; with rows built they need a new model. An empty model takes
        // its rows as an insertion, after which a view makes the first one current (after a
        // reset it would have none, and Tab none to enter at).
        if (!m_rows.isEmpty())
            reset(std::move(next));
        else
            placeInOrder(next);
    } else {
        removeGone(next);
        placeInOrder(next);
    }
    if (m_touched)
        indexKeys();
    if (m_rows.size() != countBefore)
        Q_EMIT countChanged();
    if (m_touched)
        Q_EMIT rowsChanged();
}

void KeyedListModel::changeEntries(const QVariantList &entries)
{
    QList<qsizetype> changed;
    for (const QVariant &value : entries) {
        QVariantMap entry = value.toMap();
        const qsizetype row = m_rowOfKey.value(entry.value(m_keyRole).toString(), -1);
        if (row < 0 || m_rows.at(row).entry == entry)
            continue;
        m_rows[row].entry = std::move(entry);
        changed.append(row);
    }
    if (changed.isEmpty())
        return;
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    emitChanges(changed);
    Q_EMIT rowsChanged();
}

QString KeyedListModel::keyRole() const
{
    return m_keyRole;
}

void KeyedListModel::setKeyRole(const QString &role)
{
    if (m_keyRole == role)
        return;
    m_keyRole = role;
    // The same entries, told apart by the new key from the next list on.
    m_rows = keyedRows(rows());
    indexKeys();
    Q_EMIT keyRoleChanged();
}

int KeyedListModel::count() const
{
    return int(m_rows.size());
}

int KeyedListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant KeyedListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const qsizetype roleIndex = role - firstRole;
    if (roleIndex < 0 || roleIndex >= m_roles.size())
        return {};
    const QVariantMap &entry = m_rows.at(index.row()).entry;
    return roleIndex == 0 ? QVariant(entry) : entry.value(m_roles.at(roleIndex));
}

QHash<int, QByteArray> KeyedListModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (qsizetype i = 0; i < m_roles.size(); ++i)
        names.insert(firstRole + int(i), m_roles.at(i).toUtf8());
    return names;
}

QList<KeyedListModel::Row> KeyedListModel::keyedRows(const QVariantList &rows) const
{
    QList<Row> keyed;
    keyed.reserve(rows.size());
    // Two entries with one key stay two rows: the second and later ones get their number added.
    QHash<QString, int> seen;
    seen.reserve(rows.size());
    for (const QVariant &value : rows) {
        Row row{QString(), value.toMap()};
        row.key = row.entry.value(m_keyRole).toString();
        const int earlier = seen[row.key]++;
        if (earlier > 0) {
            row.key += QChar(0);
            row.key += QString::number(earlier);
        }
        keyed.append(std::move(row));
    }
    return keyed;
}

bool KeyedListModel::addsRoles(const QList<Row> &rows) const
{
    // The entries of one list share their keys: the first one stands for them all.
    for (const Row &row : rows) {
        for (auto it = row.entry.keyBegin(); it != row.entry.keyEnd(); ++it) {
            if (!m_roles.contains(*it))
                return true;
        }
        if (row.entry.size() + 1 == m_roles.size())
            return false;
    }
    return false;
}

void KeyedListModel::addRoles(const QList<Row> &rows)
{
    for (const Row &row : rows) {
        for (auto it = row.entry.keyBegin(); it != row.entry.keyEnd(); ++it) {
            if (!m_roles.contains(*it))
                m_roles.append(*it);
        }
    }
}

void KeyedListModel::reset(QList<Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    m_touched = true;
}

void KeyedListModel::removeGone(const QList<Row> &rows)
{
    QSet<QString> kept;
    kept.reserve(rows.size());
    for (const Row &row : rows)
        kept.insert(row.key);
    // From the end, so that the rows still to look at keep their numbers; each run of gone
    // rows goes in one step.
    for (qsizetype last = m_rows.size() - 1; last >= 0; --last) {
        if (kept.contains(m_rows.at(last).key))
            continue;
        qsizetype first = last;
        while (first > 0 && !kept.contains(m_rows.at(first - 1).key))
            --first;
        beginRemoveRows(QModelIndex(), int(first), int(last));
        m_rows.remove(first, last - first + 1);
        endRemoveRows();
        m_touched = true;
        last = first;
    }
}

// The rows hold only entries that `rows` holds too: each of those is moved to its new place,
// each new entry inserted there (runs of them in one step), and an entry whose facts changed
// is reported as changed once the order is right.
void KeyedListModel::placeInOrder(const QList<Row> &rows)
{
    indexKeys();
    const QHash<QString, qsizetype> waiting = m_rowOfKey; // their rows before
    WaitingCount count(m_rows.size());
    QList<qsizetype> changed;

    for (qsizetype i = 0; i < rows.size();) {
        const auto found = waiting.constFind(rows.at(i).key);
        if (found == waiting.constEnd()) {
            qsizetype end = i + 1;
            while (end < rows.size() && !waiting.contains(rows.at(end).key))
                ++end;
            beginInsertRows(QModelIndex(), int(i), int(end - 1));
            m_rows.insert(i, end - i, Row());
            for (qsizetype j = i; j < end; ++j)
                m_rows[j] = rows.at(j);
            endInsertRows();
            m_touched = true;
            i = end;
            continue;
        }
        // Every row before i has its place: the others wait, in their old order, from i on.
        const qsizetype from = i + count.before(*found);
        count.place(*found);
        if (from != i) {
            beginMoveRows(QModelIndex(), int(from), int(from), QModelIndex(), int(i));
            m_rows.move(from, i);
            endMoveRows();
            m_touched = true;
        }
        Row &row = m_rows[i];
        if (row.entry != rows.at(i).entry) {
            row.entry = rows.at(i).entry;
            changed.append(i);
        }
        ++i;
    }
    emitChanges(changed);
}

void KeyedListModel::emitChanges(const QList<qsizetype> &changed)
{
    for (qsizetype first = 0; first < changed.size();) {
        qsizetype last = first;
        while (last + 1 < changed.size() && changed.at(last + 1) == changed.at(last) + 1)
            ++last;
        Q_EMIT dataChanged(index(int(changed.at(first))), index(int(changed.at(last))));
        m_touched = true;
        first = last + 1;
    }
}

void KeyedListModel::indexKeys()
{
    m_rowOfKey.clear();
    m_rowOfKey.reserve(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_rowOfKey.insert(m_rows.at(i).key, i);
}

} // namespace Launcher
