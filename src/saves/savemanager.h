#pragma once

// The chosen game's saves and their backups, as the saves page shows them: listing on a pool
// thread, a backup on request and the restore of a backup, one operation at a time.

#include "app/keyedlistmodel.h"
#include "game/cancelflag.h"
#include "game/foldertree.h"
#include "saves/listingstate.h"
#include "saves/repairnotices.h"
#include "saves/repairstate.h"
#include "saves/repairwait.h"
#include "saves/savelisting.h"
#include "saves/saverepair.h"
#include "saves/saverestore.h"
#include "saves/savesaction.h"
#include "saves/saveslockwatch.h"
#include "saves/workstate.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

namespace Launcher {

struct GameProfile;

// The saves' lists as they are asked for and reach the window, for a test or benchmark that
// counts them from outside (QT_LOGGING_RULES="launcher.lists.info=true"); silent otherwise.
Q_DECLARE_LOGGING_CATEGORY(listingLog)

class SaveManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList saves READ saves NOTIFY changed FINAL)
    Q_PROPERTY(Launcher::KeyedListModel *backupsModel READ backupsModel CONSTANT FINAL)
    Q_PROPERTY(int backupsCount READ backupsCount NOTIFY backupsChanged FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged FINAL)
    Q_PROPERTY(QString savesRoot READ savesRoot NOTIFY changed FINAL)
    Q_PROPERTY(QString backupsRoot READ backupsRoot NOTIFY changed FINAL)
    Q_PROPERTY(QString totalSize READ totalSize NOTIFY changed FINAL)
    Q_PROPERTY(bool backupsListed READ backupsListed NOTIFY changed FINAL)
    Q_PROPERTY(bool locked READ locked NOTIFY busyChanged FINAL)
    Q_PROPERTY(bool backupsLoading READ backupsLoading NOTIFY backupsLoadingChanged FINAL)
    Q_PROPERTY(int backupsMeasured READ backupsMeasured NOTIFY measuringChanged FINAL)
    Q_PROPERTY(int backupsToMeasure READ backupsToMeasure NOTIFY measuringChanged FINAL)
    Q_PROPERTY(bool changingFiles READ isChangingFiles NOTIFY changingFilesChanged FINAL)
    Q_PROPERTY(bool repairing READ repairing NOTIFY repairingChanged FINAL)
    Q_PROPERTY(Launcher::RepairWaits::Wait repairWait READ repairWait NOTIFY repairingChanged FINAL)
    Q_PROPERTY(QString repairWaitReason READ repairWaitReason NOTIFY repairingChanged FINAL)
    Q_PROPERTY(QString repairNotice READ repairNotice NOTIFY repairNoticeChanged FINAL)
    Q_PROPERTY(bool repairNoticeOk READ repairNoticeOk NOTIFY repairNoticeChanged FINAL)
    Q_PROPERTY(qint64 repairNoticeSerial READ repairNoticeSerial NOTIFY repairNoticeChanged FINAL)
    Q_PROPERTY(QVariantMap restoreChoice READ restoreChoice NOTIFY restoreChoiceChanged FINAL)
    Q_PROPERTY(bool restoreAsked READ restoreAsked NOTIFY restoreChoiceChanged FINAL)
    Q_PROPERTY(bool heldElsewhere READ heldElsewhere NOTIFY heldElsewhereChanged FINAL)
    Q_PROPERTY(Launcher::PressActions::Action backupAction READ backupAction NOTIFY actionsChanged FINAL)
    Q_PROPERTY(Launcher::PressActions::Action restoreAction READ restoreAction NOTIFY actionsChanged FINAL)

public:
    using Clock = std::function<QDateTime()>;

    explicit SaveManager(QObject *parent = nullptr);
    ~SaveManager() override;

    // Lists the saves, then measures every backup afresh, on a pool thread; each list is shown
    // as soon as it is known. A newer request overtakes an older one and stops it.
    Q_INVOKABLE void refresh();
    // What a page that opens asks: as refresh, unless a listing is under way, follows the work
    // running now, or was asked for since the last such request (the start's listing): the page
    // then shows that listing's lists, and the backups are listed once.
    Q_INVOKABLE void refreshIfIdle();
    // The player's Refresh: as refresh, but every backup is walked again, whatever figures were
    // kept (a change deep inside a backup moves no folder's time), and the kept figures are
    // written from what was found. The rows keep their figures until the new ones arrive; the
    // progress is told by backupsMeasured of backupsToMeasure.
    Q_INVOKABLE void refreshFromDisk();
    // Copies the whole saves folder into a new "_launcher" backup.
    Q_INVOKABLE void backupNow();
    // Puts the game's saves of the backup back in place, after a safety copy; refused while the game runs.
    Q_INVOKABLE void restore(const QString &backupPath);
    // Shows the path in the file manager; false when it does not exist.
    Q_INVOKABLE bool reveal(const QString &path) const;
    // The user has read what the last repair did: it counts as seen.
    Q_INVOKABLE void dismissRepairNotice();
    // Asks for the restore of a listed backup, which then waits for confirmRestore or
    // cancelRestore; false, and nothing asked, for a path that the backups' list does not hold.
    Q_INVOKABLE bool askRestore(const QString &backupPath);
    // Restores the backup asked for (as restore does); nothing while no restore is asked.
    Q_INVOKABLE void confirmRestore();
    // The restore asked for is not wanted.
    Q_INVOKABLE void cancelRestore();
    // The notice with this serial was seen (its toast, or the page's strip): the records that
    // keep on the disk what it says, for a start after a process that ended before anyone saw
    // it, go (under the saves' lock, each only while it is still the one told). noticeSeen
    // tells it, once.
    void noticeShown(qint64 notice);

    QVariantList saves() const;
    // The backups' rows, one map per backup keyed by its "path", newest first. Each listing is
    // applied to it by key, and a walk's figures change only the rows measured: a view of
    // thousands of backups is never handed the whole list.
    KeyedListModel *backupsModel() const { return m_backupsModel; }
    // What backupsModel shows, as a list (built at each call); already the new one while changed
    // or backupsChanged is told, before the model takes it in.
    QVariantList backups() const;
    int backupsCount() const { return int(m_backupEntries.size()); }
    // The saves are being listed, a backup or restore runs, or the repair looks or works (its
    // waits for the game or for another launcher are not: the lists are shown meanwhile).
    bool busy() const
    {
        return m_listingState.listingSaves() || m_work.operationRunning() || holdsTheLists();
    }
    // The backups are being listed and measured (after the saves: it may take long).
    bool backupsLoading() const { return m_listingState.underWay(); }
    // While a listing walks backups (refreshFromDisk's walk of every backup, or a listing that
    // meets backups without kept figures): the backups with figures so far of those it found (0
    // of 0 until it has found them; both 0 when no backup needs a walk or no walk runs). Told a
    // few times a second at most, however many backups there are.
    int backupsMeasured() const { return m_backupsMeasured; }
    int backupsToMeasure() const { return m_backupsToMeasure; }
    QString savesRoot() const;
    QString backupsRoot() const;
    // The saves' total size; "…" until the saves of the game set now have been listed.
    QString totalSize() const;
    // The backups of the game set now have been listed at least once.
    bool backupsListed() const { return m_listingState.backupsListed(); }
    bool locked() const { return m_locked; }
    // A backup or restore of this launcher runs.
    bool operationRunning() const { return m_work.operationRunning(); }
    // A backup, restore or repair is writing into the saves' folders, a repair waits to, or the
    // look for one has not ended (a listing only reads them).
    bool isChangingFiles() const { return m_work.changingFiles() || m_repair != Repair::None; }
    // What a launcher stopped half-way left in the saves is being settled, or waits for the game
    // to end or for another launcher; backups and restores wait for it.
    bool repairing() const { return RepairState::repairing(m_repair); }
    RepairWait repairWait() const { return RepairState::wait(m_repair); }
    // For Remote and Disk, why the lock cannot be had, in the chosen language, naming the lock
    // file (and its holder) that the user can clear; empty otherwise.
    QString repairWaitReason() const;
    // What the last repair did, until dismissed; empty when there is nothing to tell.
    QString repairNotice() const;
    // The last repair settled everything it found.
    bool repairNoticeOk() const;
    // The serial of repairNotice, as operationFinished carried it; 0 while there is none.
    qint64 repairNoticeSerial() const { return m_notices->current() ? m_notices->current()->serial : 0; }
    // The backup (its entry as listed) asked for last by askRestore, kept after the answer, so
    // that the question still names it while it goes; empty before the first and after a change
    // of game.
    QVariantMap restoreChoice() const
    {
        return m_restoreQuestion ? m_restoreQuestion->backup : QVariantMap();
    }
    // A restore of restoreChoice waits for the user's answer.
    bool restoreAsked() const { return m_restoreQuestion && m_restoreQuestion->asked; }
    // Another launcher of this computer holds the saves now: its backup, or its restore from the
    // safety copy to the removal of what it set aside. Backups and restores wait for it, as do
    // this launcher's pre-launch copy and so Play. Followed as it takes and lets go of them, with
    // no call needed.
    bool heldElsewhere() const { return m_lockWatch->holder() != SavesLockWatch::Holder::None; }
    // ... and restores them.
    bool restoredElsewhere() const { return m_lockWatch->holder() == SavesLockWatch::Holder::Restore; }
    // A repair is due or waits, or another launcher holds the saves: backups and restores wait,
    // and a press of either is answered with why (refusedWhileWaiting).
    bool savesWait() const { return repairing() || heldElsewhere(); }
    // What a press of Back up now does now; backupNow acts by it.
    SavesAction backupAction() const;
    // What a press of Restore does now, on a backup whose row is "restorable" (the others' is
    // off); askRestore and restore act by it. One value for every row: a change of what holds
    // the restores changes no row.
    SavesAction restoreAction() const;

    // The chosen game; empties the lists until the next refresh. When a launcher stopped
    // half-way left something in its saves, a repair (see repairSaves) starts once the
    // event loop runs, on a pool thread, unless the game runs then; it is told through
    // operationFinished, and the lists wait for it. What was cut short among the backups is
    // settled once their listing has met it.
    void setGame(const GameProfile *profile, const QString &userDataDir);
    // Starts a repair that waited because the game ran; does nothing otherwise.
    void retryRepair();
    // How often a repair that could not have the saves' lock looks again.
    void setLockRetryInterval(int ms) { m_lockRetry.setInterval(ms); }
    // While this launcher prepares the game (its copy of the saves before the start), a backup
    // on request is refused with a text that says so; a look that waits for that copy follows it.
    void setLaunchPreparing(bool preparing);
    // While locked (from a launch request until the game ends) restores are refused; every call
    // emits busyChanged, also for an unchanged value.
    void setLocked(bool locked);
    // Picks the texts and size units; emits changed when the language changes.
    void setRussian(bool russian);
    // The time that names new backups and restore stamps; the system clock by default.
    void setClock(Clock clock);
    // How a restore moves folders; the platform's durable move by default.
    void setFolderMove(FolderMove move);
    // How a restore and a repair remove the folders of their own that they discard (once moved
    // out of the saves); removeInside by default.
    void setFolderRemoval(TreeRemoval removal);
    // Asked on the restore's thread right before live saves are replaced, so that a game started
    // after the restore was asked for still refuses it, and before a repair. None by default.
    void setGameRunningCheck(GameRunningCheck check);
    // Called on a listing's thread before each backup's walk; none by default.
    void setBeforeBackupWalk(std::function<void()> hook) { m_beforeBackupWalk = std::move(hook); }
    // Stops the running listing, backup or restore at its next file, so that the program can end
    // at once; their results are dropped and nothing is reported. A backup stopped half-way
    // leaves no backup; a restore leaves each save folder whole, as it was or as restored, and
    // the next start finishes it.
    void cancelJobs();

Q_SIGNALS:
    void changed();
    // With every change of the backups' rows but a walk's figures, which backupsModel tells alone:
    // before the model has taken in the change.
    void backupsChanged();
    void busyChanged();
    void backupsLoadingChanged();
    void measuringChanged();
    void changingFilesChanged();
    void repairingChanged();
    void repairNoticeChanged();
    void restoreChoiceChanged();
    void heldElsewhereChanged();
    void actionsChanged();
    // A backup or restore was asked while the saves wait (savesWait): nothing was done, and the
    // application answers the press with the words it shows for that wait.
    void refusedWhileWaiting();
    // A backup, restore or repair ended; notice: the serial of the repair's notice that message
    // tells, 0 for a backup's or restore's result.
    void operationFinished(bool ok, const QString &message, qint64 notice = 0);
    // The player has seen the notice with this serial (noticeShown); emitted once for each.
    void noticeSeen(qint64 notice);

private:
    struct OperationResult
    {
        bool ok = false;
        QString message;
        QString userDataDir;
        SavesRepairReport told; // what the message says that a repair may meet again
    };

    using Cancel = std::shared_ptr<CancelFlag>;

    void runOperation(std::function<OperationResult(const CancelFlag *cancel)> task);
    // Notifies a change of backupAction or restoreAction; called after every change of what
    // they read.
    void updateActions();
    // Tells a change of another launcher's hold.
    void onHolderChanged();
    // What a listing measures of the backups, each more than the one before: the figures kept in
    // memory (of those the last listing measured and whose folders kept their time), else those
    // the file beside the backups keeps, else every backup walked whatever was kept.
    enum class Measure { FiguresInMemory, KeptFigures, EveryBackup };
    // Lists the saves, then the backups, measuring at least what atLeast says (more when a
    // listing asked for more has not been applied yet).
    void list(Measure atLeast);
    // The saves' folders as a look found them, nobody holding them: lists again when something
    // came or went there since the last listing read them, unless this launcher's own work is
    // under way (it lists when it ends) or a listing that began after the look will tell.
    void followFolders(qint64 look, const QByteArray &stamp);
    // Takes the walk's counts into backupsMeasured and backupsToMeasure, and shows the rows and
    // the figures it handed over since.
    void showMeasuring();
    void showBackupRows(QList<BackupEntry> rows);
    void fillInFigures(const QList<BackupEntry> &measured);
    void setMeasuring(int measured, int toMeasure);
    void applySaves(qint64 request, const Cancel &cancel, Measure measure, const QList<SaveEntry> &saves,
                    const QByteArray &stamp);
    using Repair = RepairState::Stage;
    bool holdsTheLists() const { return RepairState::holdsTheLists(m_repair); }
    bool waitsForTheLock() const { return RepairState::waitsForTheLock(m_repair); }
    struct States
    {
        bool busy;
        bool changingFiles;
        bool repairing;
        RepairWait wait;
        QString waitReason;
    };
    States states() const
    {
        return {busy(), isChangingFiles(), repairing(), repairWait(), repairWaitReason()};
    }
    // Emits the notify of each of these states that differs from before.
    void announce(const States &before);
    // Sets the repair's state, moves the work on when a task starts or ends with it and, when
    // given, keeps what holds up the lock (while the repair looks again); notifies what that
    // changed.
    void setRepair(Repair repair, std::optional<WorkState::Event> work = {},
                   const std::optional<LockFailure> &lockFailure = {});
    // Moves this launcher's own work on and notifies what that changed.
    void moveWork(WorkState::Event event);
    // Looks whether what a launcher stopped half-way left in the game's folders needs settling,
    // and settles it, on a pool thread; tells what it did. Waits while a backup or restore of
    // this launcher runs.
    void startRepair();
    void onRepairEnded(qint64 serial, const QString &gameName, const QString &userDataDir,
                       const RepairOutcome &outcome);
    // A backup or restore asked while the look for a repair runs (a moment at each start) is
    // made once the look has ended; true when it was kept for then.
    bool waitForTheLook(std::function<void()> request);
    // Shows what the repairs of userDataDir did, each notice on its own and oldest first, then
    // lets each one's record on the disk go once seen.
    void tellRepair(const QList<SavesRepairReport> &notices, const QString &gameName,
                    const QString &userDataDir);
    // What the backups' listing met while this launcher's own work held the saves may be that
    // work's own copy: it is not settled on that word, and the backups are listed again after.
    void forgetWhatOwnWorkMayHaveMade();
    struct BackupListing
    {
        QList<BackupEntry> backups;
        BackupMeasurements measured;
        Measure measure = Measure::FiguresInMemory;
        QByteArray stamp; // of the folders before the listing read them, as a look reads it (SavesLockWatch)
        IncompleteBackups incomplete;
        // The backups' rows as backups() builds them, in the language they were built for.
        QVariantList rows;
        bool russian = false;
    };
    void applyBackups(qint64 request, const Cancel &cancel, const BackupListing &listing);
    // False when the listing's result is to be dropped; ends its busy state when no other
    // listing will.
    bool acceptListing(qint64 request, const Cancel &cancel);
    // Moves the listing's state on and tells what the move changed.
    void moveListing(ListingState::Event event);
    QStringList titleIds() const;
    // Rebuilds what saves() returns and announces the change, and unless only the saves are new
    // the backups' rows too.
    // backupRows: m_backupEntries' rows when already built (on the pool, beside thousands of
    // backups), else they are built here.
    enum class Lists { Saves, Both };
    void publishChange(Lists lists = Lists::Both, std::optional<QVariantList> backupRows = {});
    // Applies m_backupEntries' rows to backupsModel, by key. Called after the notifies of the
    // change, so that whoever logs the lists has done so before a view builds their rows.
    void applyBackupRows(std::optional<QVariantList> rows = {});

    const GameProfile *m_profile = nullptr;
    QString m_userDataDir;
    QList<SaveEntry> m_saveEntries;
    QList<BackupEntry> m_backupEntries;
    QVariantList m_savesView;
    KeyedListModel *m_backupsModel = new KeyedListModel(this);
    BackupMeasurements m_backupMeasurements; // of the game set now, handed to the next listing
    // What the next listing measures, kept until a listing that measured as much has been applied:
    // the user's Refresh takes no figure from memory, only those the file beside the backups still
    // vouches for (see listBackups), and the player's read from the disk walks every backup.
    Measure m_measure = Measure::KeptFigures;
    // The saves' folders as the last listing applied found them, and as a look found them while
    // a later listing ran; the number of the last look that began before that listing (every look,
    // until this game's first listing).
    std::optional<QByteArray> m_listedStamp;
    std::optional<QByteArray> m_stampSeenWhileListing;
    qint64 m_looksBeforeListing = std::numeric_limits<qint64>::max();
    std::shared_ptr<BackupsProgress> m_measuring; // of the running backups' listing
    QHash<QString, qsizetype> m_backupRowOf;      // by path, while the rows it handed over are shown
    QTimer m_measuringTick;
    int m_backupsMeasured = 0;
    int m_backupsToMeasure = 0;
    // A listing was asked for that no page that opened has taken as its own (refreshIfIdle).
    bool m_listingUnclaimed = false;
    // A listing that ends must not release a running backup or restore, so each keeps its own state.
    ListingState m_listingState;
    WorkState m_work;               // its repair maybe of the game set before
    Repair m_repair = Repair::None; // of the game set now
    bool m_listAfterRepair = false;
    qint64 m_gameSerial = 0; // moves on with every change of game
    Cancel m_listingCancel;  // of the latest listing
    Cancel m_operationCancel;
    Cancel m_repairCancel;
    QTimer m_lockRetry;
    LockFailure m_lockFailure; // of the last look that could not have the lock
    // The launch's own state, as it tells it: not this manager's work, and may be set beside any.
    bool m_launchPreparing = false;
    std::function<void()> m_afterTheLook;
    // What the backups' listing met to settle among them, until a repair has settled it; asked
    // once per game, so that what cannot be settled is not tried again after every listing.
    IncompleteBackups m_incompleteBackups;
    bool m_backupsSettleAsked = false;
    RepairNotices *m_notices = new RepairNotices(this);
    // The backup asked for last (its entry as listed) and whether the question waits for the
    // answer; none before the first question and after a change of game.
    struct RestoreQuestion
    {
        QVariantMap backup;
        bool asked = true;
    };
    std::optional<RestoreQuestion> m_restoreQuestion;
    SavesLockWatch *m_lockWatch = new SavesLockWatch(this);
    std::pair<SavesAction, SavesAction> m_actions{SavesAction::Off, SavesAction::Off}; // as last told
    bool m_locked = false;
    bool m_russian = true;
    qint64 m_generation = 0;     // moves on with every listing and every change of game
    qint64 m_listingRequest = 0; // the generation of the latest listing asked for
    Clock m_clock;
    FolderMove m_folderMove = moveFolderThrough;
    TreeRemoval m_folderRemoval;
    GameRunningCheck m_gameRunningCheck;
    std::function<void()> m_beforeBackupWalk;
};

} // namespace Launcher
