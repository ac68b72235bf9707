#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QStringList>
#include <QVariantList>

namespace Launcher {

// Stands between a manager's list property (a list of maps) and its view. Each new list is
// applied as the rows inserted, removed, moved and changed by the entry's key (the map's value
// under `keyRole`), never as a new model: a view keeps the delegates of the entries that stay,
// its current row and the focus in it. The same list again changes nothing.
//
// Each key of the entries' maps is a role of the same name; the role "entry" is the whole map.
//
// A view's own (a RowList's, fed a manager's list) or a manager's own: a manager of thousands of
// entries applies each new list to it in C++ and changes single entries with changeEntries, so
// that its list never crosses into the interface whole.
class KeyedListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QVariantList rows READ rows WRITE setRows NOTIFY rowsChanged FINAL)
    Q_PROPERTY(QString keyRole READ keyRole WRITE setKeyRole NOTIFY keyRoleChanged FINAL)
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    explicit KeyedListModel(QObject *parent = nullptr);

    QVariantList rows() const;
    // Applies the difference between the rows shown and `rows`, by key.
    void setRows(const QVariantList &rows);
    // Each entry replaces the row of its key (the first of several with one key), which alone is
    // told as changed; an entry whose key no row has is left out. Its cost follows the entries
    // given, not the rows.
    Q_INVOKABLE void changeEntries(const QVariantList &entries);
    QString keyRole() const;
    // A new key tells entries apart differently: the rows are read again from scratch.
    void setKeyRole(const QString &role);
    int count() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void rowsChanged();
    void keyRoleChanged();
    void countChanged();

private:
    struct Row
    {
        QString key;
        QVariantMap entry;
    };
    QList<Row> keyedRows(const QVariantList &rows) const;
    bool addsRoles(const QList<Row> &rows) const;
    void addRoles(const QList<Row> &rows);
    void reset(QList<Row> rows);
    void removeGone(const QList<Row> &rows);
    void placeInOrder(const QList<Row> &rows);
    // Tells the changed rows, given in ascending order, one signal for each run of them.
    void emitChanges(const QList<qsizetype> &changed);
    void indexKeys();

    QList<Row> m_rows;
    QString m_keyRole;
    QStringList m_roles;    // role Qt::UserRole + 1 + i is m_roles[i]
    bool m_touched = false; // the last new list changed a row
    // The row of each key, made again with each new list that changed the rows, for changeEntries.
    QHash<QString, qsizetype> m_rowOfKey;
};

} // namespace Launcher
