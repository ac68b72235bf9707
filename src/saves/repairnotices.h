#pragma once

// The notices of what the repairs did, as the saves manager keeps them: the one shown now, what
// this run has told of each user data folder, and the records on the disk that go once the player
// has seen the notice that tells them.

#include "game/cancelflag.h"
#include "saves/saverepair.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace Launcher {

class RepairNotices : public QObject
{
public:
    // What the last repair told, kept in its facts so that its text follows the language.
    struct Notice
    {
        SavesRepairReport report;
        QString gameName; // of a game chosen before the one set now, else empty
        qint64 serial = 0;
    };

    explicit RepairNotices(QObject *parent = nullptr);

    // Takes what a repair of userDataDir did: one notice of the record, told in the record's
    // order. A notice that this run told already (a later look meets it again while it waits to
    // be seen), and a failure that two repairs of this run meet (the start's, and one that the
    // backups' listing starts) or that this run's own restore told, are told once: the notice to
    // tell then becomes current() and is returned; none when all of it was told. Its record on
    // the disk goes once the player has seen what it says: this notice, the one that told it
    // before, or for what other notices told, the latest notice.
    const Notice *tell(const SavesRepairReport &report, const QString &gameName, const QString &userDataDir);
    // What this run's own restore told of userDataDir, not to be told again by a repair.
    void addTold(const QString &userDataDir, const SavesRepairReport &told);
    // The player has seen notice: the records that keep on the disk what it says go (under the
    // saves' lock, each only while it is still the one told). True the first time it is seen.
    bool shown(qint64 notice);
    // The current notice is no longer shown; its serial, 0 when there was none.
    qint64 dismiss();

    const std::optional<Notice> &current() const { return m_notice; }
    // Stops the records' removal at its next record, for a program that ends.
    void cancel() { *m_forgetCancel = true; }

private:
    // The records of the notices told, until the player has seen them and they have gone.
    struct ShownRecord
    {
        QString userDataDir;
        QByteArray bytes;
        qint64 notice = 0; // the notice that tells it; 0: this run's own restore told it
    };
    void forgetShownRecords();

    std::optional<Notice> m_notice;
    // What this run's own restores have told, and each notice told, by user data folder.
    QHash<QString, SavesRepairReport> m_toldByRestores;
    QHash<QString, QList<SavesRepairReport>> m_toldNotices;
    // Which notice told each record, by user data folder and the record's bytes.
    QHash<QString, QHash<QByteArray, qint64>> m_toldRecords;
    QList<ShownRecord> m_toForget;
    qint64 m_noticesTold = 0; // the serial of the latest notice
    QSet<qint64> m_shownNotices;
    bool m_forgetting = false;
    std::shared_ptr<CancelFlag> m_forgetCancel = std::make_shared<CancelFlag>(false);
};

} // namespace Launcher
