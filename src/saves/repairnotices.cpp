/*
 * Decides what of each repair is news in this run, and removes records from the disk once their
 * notice was seen. tell() queues each record under a notice's serial, shown() marks a serial as
 * seen, and both can start the removal. One removal runs at a time, on its own list of records,
 * and what it could not remove returns to the queue.
 */
#include "saves/repairnotices.h"

#include "saves/repairrecord_p.h"

#include "game/workertask.h"

#include <functional>
#include <utility>

namespace Launcher {

RepairNotices::RepairNotices(QObject *parent)
    : QObject(parent)
{
}

const RepairNotices::Notice *RepairNotices::tell(const SavesRepairReport &report, const QString &gameName,
                                                 const QString &userDataDir)
{
    const QByteArray bytes = repairRecordBytes(report);
    QHash<QByteArray, qint64> &toldRecords = m_toldRecords[userDataDir];
    if (const auto toldBy = toldRecords.constFind(bytes); toldBy != toldRecords.cend()) {
        // Queued under the notice that told it first: if that one was seen already, the record
        // goes now.
        m_toForget.append({userDataDir, bytes, *toldBy});
        forgetShownRecords();
        return nullptr;
    }
    SavesRepairReport fresh = newsOf(report, m_toldNotices.value(userDataDir));
    removeWhatWasTold(&fresh, m_toldByRestores.value(userDataDir));
    // Added only after newsOf() has run, or the report would be compared with itself and have no
    // news.
    m_toldNotices[userDataDir].append(report);
    const bool toTell = fresh.anything();
    // After two notices, a report with news gets 3 and one without gets 2; before any notice the
    // latter gets 0, which counts as seen.
    const qint64 notice = toTell ? ++m_noticesTold : m_noticesTold;
    toldRecords.insert(bytes, notice);
    m_toForget.append({userDataDir, bytes, notice});
    if (!toTell) {
        forgetShownRecords();
        return nullptr;
    }
    m_notice = Notice{fresh, gameName, notice};
    return &*m_notice;
}

void RepairNotices::addTold(const QString &userDataDir, const SavesRepairReport &told)
{
    mergeRepairReports(&m_toldByRestores[userDataDir], told);
}

bool RepairNotices::shown(qint64 notice)
{
    if (notice <= 0 || notice > m_noticesTold)
        return false;
    const bool first = !m_shownNotices.contains(notice);
    m_shownNotices.insert(notice);
    // Records that could not go before (another launcher held the saves) are tried again.
    forgetShownRecords();
    return first;
}

qint64 RepairNotices::dismiss()
{
    if (!m_notice)
        return 0;
    const qint64 serial = m_notice->serial;
    m_notice.reset();
    return serial;
}

void RepairNotices::forgetShownRecords()
{
    // Records seen meanwhile stay queued for a later call.
    if (m_forgetting)
        return;
    QList<ShownRecord> seen;
    m_toForget.removeIf([&](const ShownRecord &record) {
        const bool wasSeen = record.notice == 0 || m_shownNotices.contains(record.notice);
        if (wasSeen)
            seen.append(record);
        return wasSeen;
    });
    if (seen.isEmpty())
        return;
    m_forgetting = true;
    runWorkerTask<QList<ShownRecord>>(
        this,
        [records = std::move(seen), cancel = m_forgetCancel](const std::function<void()> &) {
            // What cannot have the lock now (another launcher holds it) is tried again later.
            QList<ShownRecord> kept;
            for (const ShownRecord &record : records) {
                if (!forgetRepairRecord(record.userDataDir, record.bytes, cancel.get()))
                    kept.append(record);
            }
            return kept;
        },
        {},
        [this](const QList<ShownRecord> &kept) {
            m_forgetting = false;
            m_toForget = kept + m_toForget;
            // With a record kept, an immediate retry could go round and round on the same lock, so
            // it waits for the next tell() or shown().
            if (!*m_forgetCancel && kept.isEmpty())
                forgetShownRecords(); // what was seen while these went
        });
}

} // namespace Launcher
