#pragma once

// A lock between launchers, held as a file beside what it guards (QLockFile's format, so that
// what it writes names its holder). A lock left behind by a process that has ended never blocks
// for good, and a failure says which of the reasons it was.

#include <QLockFile>
#include <QMetaObject>
#include <QString>

#include <functional>
#include <optional>

namespace Launcher {

struct LockFailure;

// Who a lock file says holds it.
struct LockHolder
{
    qint64 pid = 0; // 0: the file names no holder
    QString application;
    QString host;
    QByteArray hostId; // the machine's unique id; empty in files of old writers
    QByteArray bootId;

    // Names the same process: the program's name tells apart one given the id after it ended.
    friend bool operator==(const LockHolder &, const LockHolder &) = default;
};

class LockFile
{
    Q_GADGET
public:
    enum class Outcome {
        Taken,
        Held,                    // a launcher on this computer holds it, or is about to name itself in it
        HeldFromAnotherComputer, // a shared folder: never taken over from here, whatever its age
        Abandoned,               // its holder has ended, and it could not be replaced (a full disk, a
                                 // read-only folder): nobody works on what it guards
        CannotCreate,            // nothing holds it, and no lock file can be made (or something else is
                                 // at its path)
    };
    Q_ENUM(Outcome)

    explicit LockFile(const QString &fileName);
    ~LockFile();
    LockFile(const LockFile &) = delete;
    LockFile &operator=(const LockFile &) = delete;

    // Takes the lock, waiting up to timeoutMs while another launcher holds it. A lock whose holder
    // has ended (a process of this computer that no longer runs, or a file that names nobody some
    // seconds after it was made) is taken over, under a second lock and with the check repeated,
    // so that of several launchers taking over one lock at once a single one gets it.
    Outcome tryLock(int timeoutMs = 0);
    void unlock();
    // Whether a live launcher of this computer holds the lock now (holder() then names it, when
    // its file does), by a look at its file that never takes it, and so never stands in the way
    // of a launcher taking it. A file left by a holder that has ended holds nothing.
    bool isHeldOnThisComputer();
    // Removes the lock file when its holder has ended, as tryLock would before taking it over, but
    // never takes the lock: nobody who reads the file meanwhile finds this process named in it.
    void removeIfAbandoned();

    Outcome outcome() const { return m_outcome; }
    bool heldByAnother() const
    {
        return m_outcome == Outcome::Held || m_outcome == Outcome::HeldFromAnotherComputer;
    }
    QString fileName() const { return m_lock.fileName(); }
    // The holder the lock file named when tryLock last failed.
    const LockHolder &holder() const { return m_holder; }
    // What the last tryLock found, for a message made later.
    LockFailure failure() const;

private:
    enum class Finding { Gone, Live, Remote, Ended, NotALock };

    static Outcome outcomeOf(Finding finding);
    Outcome attempt();
    Outcome takeOver();
    std::optional<Outcome> removeEndedHoldersFile(Finding *foundUnderGuard);
    Finding inspect();
    void clearAbandonedGuards();

    QLockFile m_lock;
    Outcome m_outcome = Outcome::CannotCreate;
    LockHolder m_holder;
};

// What a failed LockFile::tryLock found, kept so that its message can be made later, in the
// language shown then. Outcome Taken: the lock was had.
struct LockFailure
{
    Q_GADGET
public:
    // What stands in the way of a lock file that cannot be made, when the disk is not the cause:
    // something else where the file belongs, or where a folder on its way belongs.
    enum class Obstacle { None, FolderForFile, OtherForFile, FileForFolder, OtherForFolder };
    Q_ENUM(Obstacle)

    LockFile::Outcome outcome = LockFile::Outcome::Taken;
    LockHolder holder;
    QString fileName;
    // With CannotCreate: what stands at obstaclePath, when anything does.
    Obstacle obstacle = Obstacle::None;
    QString obstaclePath;
};
using LockObstacle = LockFailure::Obstacle;

// Why a lock could not be had, for a message: heldText (the caller's words for another launcher
// at work) when a launcher holds it, with the lock file, its holder and what to do named when
// that launcher runs on another computer, and the lock file named when it cannot be made or
// replaced, so that the user can clear it either way; what stands where it or a folder on its way
// belongs is named instead of a guess at the disk.
QString lockFailureText(const LockFailure &failure, const QString &heldText, bool russian);

// Reads who a lock file names; false when it names nobody (empty, cut short, not there, or not
// a file).
bool readLockHolder(const QString &fileName, LockHolder *holder);
// As readLockHolder, but a file its maker has not named itself in yet is read again for a moment
// until it does, so that a look never judges by a file half written. False when it is gone, or
// names nobody still.
bool readLockHolderOnceNamed(const QString &fileName, LockHolder *holder);

// For a test of that wait: the clock it waits by, in milliseconds from any start, read as the wait
// begins and after each read of the file that found nobody named, so that a test can name the
// holder at a moment of the wait's own time however slowly the machine runs it. Unset in the
// program: the steady clock.
using LockNamingClock = std::function<qint64()>;
void setLockNamingClock(LockNamingClock clock);

} // namespace Launcher
