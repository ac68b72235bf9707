#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace Launcher {

// Stands between a manager's list property (a list of maps) and its view. Each new list is
// applied as the rows inserted, removed, moved and changed by the entry's key (the map's value
// under `keyRole`), never as a new model: a view keeps the delegates of the entries that stay,
// its current row and the focus in it. The same list again changes nothing.
//
// Each key of the entries' maps is a role of the same name; the role "entry" is the whole map.
class KeyedListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList rows READ rows WRITE setRows NOTIFY rowsChanged FINAL)
    Q_PROPERTY(QString keyRole READ keyRole WRITE setKeyRole NOTIFY keyRoleChanged FINAL)
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    explicit KeyedListModel(QObject *parent = nullptr);

    QVariantList rows() const;
    // Applies the difference between the rows shown and `rows`, by key.
    void setRows(const QVariantList &rows);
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
    void emitChanges(const QList<bool> &changed);

    QList<Row> m_rows;
    QString m_keyRole;
    QStringList m_roles;    // role Qt::UserRole + 1 + i is m_roles[i]
    bool m_touched = false; // the last new list changed a row
};

} // namespace Launcher
