#pragma once

#include "app/messagekind.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <optional>

namespace Launcher {

// The messages for the player that wait to be seen, oldest first: each stays a row until its
// toast has stood its whole time in a window on the screen or was dismissed, so that a message
// raised before any window exists, or while nobody could see it, is shown when someone can.
// Roles: "messageId" (int, unique in the run), "text", "kind" (its MessageKind, which the views
// compare with MessageKind's values). A message that tells a repair's notice carries that notice's
// serial from where it was raised.
class PendingMessages : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    explicit PendingMessages(QObject *parent = nullptr);

    // Appends the message; notice: the serial of the repair's notice it tells, 0 for any other.
    // Returns its id.
    int add(const QString &text, MessageKind kind, qint64 notice = 0);
    // Takes the message out; false when it is not (or no longer) there.
    bool remove(int id);
    // The message's kind; none when it is not there.
    std::optional<MessageKind> kindOf(int id) const;
    // The serial of the notice the message tells; 0 for another message or one not there.
    qint64 noticeOf(int id) const;
    // The waiting message that tells the notice; 0 when none does (any more).
    int messageOfNotice(qint64 notice) const;
    int count() const { return int(m_rows.size()); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    enum Role { IdRole = Qt::UserRole + 1, TextRole, KindRole };
    struct Message
    {
        int id;
        QString text;
        MessageKind kind;
        qint64 notice;
    };
    qsizetype rowOf(int id) const;

    QList<Message> m_rows;
    int m_lastId = 0;
};

} // namespace Launcher
