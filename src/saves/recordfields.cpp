/*
 * Turns failure structs into lines of tab-separated text and back. Each writeFields() has a reader
 * that asks for the same keys, and a struct inside another extends the outer key, as in
 * "failure.file.lock.pid". The reader is filled first, one add() per line; then each getter marks
 * the key it takes. Damage gathers in one flag instead of being returned, so the caller asks
 * whole() last, once every field has been read. The final part decodes an older binary form, in
 * which the order of the fields alone gives their meaning.
 */
#include "game/filefailure.h"
#include "game/lockfile.h"
#include "game/openfile.h"
#include "game/systemcode.h"
#include "saves/recordfields_p.h"

#include <QDataStream>
#include <QIODevice>

namespace Launcher {

namespace {

// Causes and removals nest no deeper in any failure the saves make; a deeper one is damage, and
// reading it would only recurse as deep as a crafted record asks.
constexpr int deepestNesting = 8;

QByteArray below(const QByteArray &key, const char *field)
{
    return key + '.' + field;
}

// The depth argument sets these apart from the two-argument overloads in the header, which start
// them at 0.
SavesFailure readSavesFailure(RecordFieldReader &in, const QByteArray &key, int depth);
FileFailure readFileFailure(RecordFieldReader &in, const QByteArray &key, int depth);

} // namespace

// The fields must be encoded already: a raw tab or line end in one would split it into more fields
// or lines.
void RecordFieldWriter::line(const QByteArray &key, const QList<QByteArray> &fields)
{
    m_bytes += key;
    for (const QByteArray &field : fields)
        m_bytes += '\t' + field;
    m_bytes += '\n';
}

// An empty text leaves no line and a missing key reads as an empty text, so only the difference
// between null and empty is lost.
void RecordFieldWriter::text(const QByteArray &key, const QString &value)
{
    if (!value.isEmpty())
        line(key, {encodeField(value)});
}

void RecordFieldWriter::number(const QByteArray &key, qint64 value)
{
    if (value != 0)
        line(key, {QByteArray::number(value)});
}

// Unlike in text(), an empty element gets its line too, so that the list keeps its length and
// order: {"a", ""} makes two lines under one key. An empty list makes none and reads back as
// empty.
void RecordFieldWriter::texts(const QByteArray &key, const QStringList &values)
{
    for (const QString &value : values)
        line(key, {encodeField(value)});
}

// values must hold at least one text: a line of the key alone is one that add() refuses.
void RecordFieldWriter::row(const QByteArray &key, const QStringList &values)
{
    QList<QByteArray> fields;
    for (const QString &value : values)
        fields.append(encodeField(value));
    line(key, fields);
}

// A line that is refused leaves m_lines as it was.
bool RecordFieldReader::add(const QByteArray &line)
{
    const QList<QByteArray> fields = line.split('\t');
    if (fields.size() < 2 || fields[0].isEmpty())
        return false;
    QStringList values;
    for (const QByteArray &field : fields.mid(1)) {
        const std::optional<QString> value = decodeField(field);
        if (!value)
            return false;
        values.append(*value);
    }
    // Repeated keys are kept here in their order and judged later, as only the getter knows
    // whether its key may have one line or several.
    m_lines[fields[0]].append(values);
    return true;
}

// The shared way in for text(), number() and name(), whose keys may stand once. A missing key is
// no damage, since the writer leaves out what is empty; a second line of the key, or a second
// value on its line, is.
QStringList RecordFieldReader::single(const QByteArray &key)
{
    const auto found = m_lines.constFind(key);
    if (found == m_lines.cend())
        return {};
    m_taken.insert(key);
    if (found->size() != 1 || found->first().size() != 1) {
        m_damaged = true;
        return {};
    }
    return found->first();
}

QString RecordFieldReader::text(const QByteArray &key)
{
    const QStringList values = single(key);
    return values.isEmpty() ? QString() : values[0];
}

qint64 RecordFieldReader::number(const QByteArray &key)
{
    const QStringList values = single(key);
    if (values.isEmpty())
        return 0;
    bool ok = false;
    // A text that is no number, or one beyond 64 bits, gives 0 here and damages the record.
    const qint64 value = values[0].toLongLong(&ok);
    if (!ok)
        m_damaged = true;
    return value;
}

QStringList RecordFieldReader::texts(const QByteArray &key)
{
    QStringList values;
    for (const QStringList &row : rows(key, 1))
        values.append(row[0]);
    return values;
}

// One row of another width damages the record and gives no rows at all, so a caller may index each
// row up to fieldCount - 1 without a check, as texts() does with row[0].
QList<QStringList> RecordFieldReader::rows(const QByteArray &key, qsizetype fieldCount)
{
    const QList<QStringList> found = m_lines.value(key);
    // A key in m_lines has at least one row, so empty means missing. A missing key must not be
    // marked: whole() compares the number of keys taken with the number held.
    if (!found.isEmpty())
        m_taken.insert(key);
    for (const QStringList &row : found) {
        if (row.size() != fieldCount) {
            m_damaged = true;
            return {};
        }
    }
    return found;
}

// Goes through the keys, as a nested record has lines only under its key and none of the key
// itself. It takes nothing: what it finds must still be read by a getter for the record to be
// whole.
bool RecordFieldReader::holds(const QByteArray &key) const
{
    // With the dot, "cause" finds "cause.kind" but not "causes.kind".
    const QByteArray inner = key + '.';
    for (auto line = m_lines.cbegin(); line != m_lines.cend(); ++line) {
        if (line.key() == key || line.key().startsWith(inner))
            return true;
    }
    return false;
}

// A code of kind None with number 0 and no text adds no line at all.
void writeFields(RecordFieldWriter &out, const QByteArray &key, const SystemCode &code)
{
    out.name(below(key, "kind"), code.kind);
    out.number(below(key, "number"), code.number);
    out.text(below(key, "text"), code.systemText);
}

// A reader has to ask for every key its writer can write, as one left untaken makes whole() false.
// The order of the reads is free, since each finds its line by key.
SystemCode readSystemCode(RecordFieldReader &in, const QByteArray &key)
{
    SystemCode code;
    code.kind = in.name<SystemCode::Kind>(below(key, "kind"));
    code.number = int(in.number(below(key, "number")));
    code.systemText = in.text(below(key, "text"));
    return code;
}

void writeFields(RecordFieldWriter &out, const QByteArray &key, const OpenFailure &failure)
{
    out.name(below(key, "kind"), failure.kind);
    writeFields(out, below(key, "code"), failure.systemCode);
}

OpenFailure readOpenFailure(RecordFieldReader &in, const QByteArray &key)
{
    OpenFailure failure;
    failure.kind = in.name<OpenFailure::Kind>(below(key, "kind"));
    failure.systemCode = readSystemCode(in, below(key, "code"));
    return failure;
}

void writeFields(RecordFieldWriter &out, const QByteArray &key, const LockFailure &failure)
{
    out.name(below(key, "outcome"), failure.outcome);
    out.number(below(key, "pid"), failure.holder.pid);
    out.text(below(key, "application"), failure.holder.application);
    out.text(below(key, "host"), failure.holder.host);
    // The ids are bytes, and Latin-1 gives each byte one character of the same value, so they come
    // back unchanged through the text.
    out.text(below(key, "hostid"), QString::fromLatin1(failure.holder.hostId));
    out.text(below(key, "bootid"), QString::fromLatin1(failure.holder.bootId));
    out.text(below(key, "file"), failure.fileName);
    out.name(below(key, "obstacle"), failure.obstacle);
    out.text(below(key, "obstaclepath"), failure.obstaclePath);
}

LockFailure readLockFailure(RecordFieldReader &in, const QByteArray &key)
{
    LockFailure failure;
    // No line means Taken, the outcome the writer leaves out; a failure that had nothing to do
    // with a lock gets that back.
    failure.outcome = in.name<LockFile::Outcome>(below(key, "outcome"));
    failure.holder.pid = in.number(below(key, "pid"));
    failure.holder.application = in.text(below(key, "application"));
    failure.holder.host = in.text(below(key, "host"));
    failure.holder.hostId = in.text(below(key, "hostid")).toLatin1();
    failure.holder.bootId = in.text(below(key, "bootid")).toLatin1();
    failure.fileName = in.text(below(key, "file"));
    failure.obstacle = in.name<LockObstacle>(below(key, "obstacle"));
    failure.obstaclePath = in.text(below(key, "obstaclepath"));
    return failure;
}

void writeFields(RecordFieldWriter &out, const QByteArray &key, const FileFailure &failure)
{
    out.name(below(key, "kind"), failure.kind);
    out.name(below(key, "step"), failure.step);
    out.text(below(key, "path"), failure.path);
    out.text(below(key, "other"), failure.other);
    out.texts(below(key, "name"), failure.names);
    writeFields(out, below(key, "code"), failure.code);
    writeFields(out, below(key, "lock"), failure.lock);
    out.text(below(key, "savesin"), failure.savesIn);
    out.text(below(key, "leftcopy"), failure.leftCopy);
    // The inner failure goes through this same function under the longer key, down to the end of
    // the chain. One with nothing in it would write no line and read back as no removal.
    if (failure.removal)
        writeFields(out, below(key, "removal"), *failure.removal);
}

void writeFields(RecordFieldWriter &out, const QByteArray &key, const SavesFailure &failure)
{
    out.name(below(key, "kind"), failure.kind);
    out.text(below(key, "path"), failure.path);
    out.text(below(key, "target"), failure.target);
    out.text(below(key, "source"), failure.source);
    out.texts(below(key, "title"), failure.titles);
    writeFields(out, below(key, "code"), failure.code);
    writeFields(out, below(key, "file"), failure.file);
    writeFields(out, below(key, "lock"), failure.lock);
    // True is written as 1 and false is left out.
    out.number(below(key, "restoring"), failure.restoring);
    if (failure.cause)
        writeFields(out, below(key, "cause"), *failure.cause);
    out.text(below(key, "earlier"), failure.earlierText);
}

namespace {

FileFailure readFileFailure(RecordFieldReader &in, const QByteArray &key, int depth)
{
    FileFailure failure;
    failure.kind = in.name<FileFailure::Kind>(below(key, "kind"));
    failure.step = in.name<FileStep>(below(key, "step"));
    failure.path = in.text(below(key, "path"));
    failure.other = in.text(below(key, "other"));
    failure.names = in.texts(below(key, "name"));
    failure.code = readSystemCode(in, below(key, "code"));
    failure.lock = readLockFailure(in, below(key, "lock"));
    failure.savesIn = in.text(below(key, "savesin"));
    failure.leftCopy = in.text(below(key, "leftcopy"));
    // No line announces a removal; its keys alone show it. Asking first also ends the recursion,
    // which would otherwise look for another removal below each one.
    if (const QByteArray removal = below(key, "removal"); in.holds(removal)) {
        // A removal found at depth 7 is read at depth 8; one found at depth 8 is not read and
        // damages the record.
        if (depth >= deepestNesting)
            in.markDamaged();
        else
            failure.removal = std::make_shared<const FileFailure>(readFileFailure(in, removal, depth + 1));
    }
    return failure;
}

SavesFailure readSavesFailure(RecordFieldReader &in, const QByteArray &key, int depth)
{
    SavesFailure failure;
    failure.kind = in.name<SavesFailure::Kind>(below(key, "kind"));
    failure.path = in.text(below(key, "path"));
    failure.target = in.text(below(key, "target"));
    failure.source = in.text(below(key, "source"));
    failure.titles = in.texts(below(key, "title"));
    failure.code = readSystemCode(in, below(key, "code"));
    // Counted one level deeper, so that causes and removals share one limit. The file is read at
    // any depth, as each SavesFailure has one: below a cause at depth 8 it is read at 9, where
    // only a removal of its own is refused.
    failure.file = readFileFailure(in, below(key, "file"), depth + 1);
    failure.lock = readLockFailure(in, below(key, "lock"));
    failure.restoring = in.number(below(key, "restoring")) != 0;
    if (const QByteArray cause = below(key, "cause"); in.holds(cause)) {
        if (depth >= deepestNesting)
            in.markDamaged();
        else
            failure.cause = std::make_shared<const SavesFailure>(readSavesFailure(in, cause, depth + 1));
    }
    failure.earlierText = in.text(below(key, "earlier"));
    // A failure written down always has its kind: its fields alone are a damaged record.
    if (!failure.failed() && in.holds(key))
        in.markDamaged();
    return failure;
}

} // namespace

FileFailure readFileFailure(RecordFieldReader &in, const QByteArray &key)
{
    return readFileFailure(in, key, 0);
}

// The result does not tell of damage; in.whole() does, after the caller has read the rest of its
// keys.
SavesFailure readSavesFailure(RecordFieldReader &in, const QByteArray &key)
{
    return readSavesFailure(in, key, 0);
}

// ---- Version 2 --------------------------------------------------------------------------------

namespace {

// The record's own version inside the bytes of version 2.
constexpr quint8 version2Failure = 1;

// How version 2 numbered the values of the other enums it wrote (see systemCodeKindsOfVersion2).
constexpr LockFile::Outcome lockOutcomesOfVersion2[] = {
    LockFile::Outcome::Taken, LockFile::Outcome::Held, LockFile::Outcome::HeldFromAnotherComputer,
    LockFile::Outcome::Abandoned, LockFile::Outcome::CannotCreate};
// An entry's place in these tables is what a number on the disk means, so the entries keep their
// order whatever happens to the enum.
constexpr LockObstacle lockObstaclesOfVersion2[] = {LockObstacle::None, LockObstacle::FolderForFile,
                                                    LockObstacle::OtherForFile, LockObstacle::FileForFolder,
                                                    LockObstacle::OtherForFolder};
constexpr FileFailure::Kind fileKindsOfVersion2[] = {
    FileFailure::Kind::None,           FileFailure::Kind::Cancelled,
    FileFailure::Kind::Step,           FileFailure::Kind::NotAFolder,
    FileFailure::Kind::NoSaves,        FileFailure::Kind::NoSavesOf,
    FileFailure::Kind::Refused,        FileFailure::Kind::LinkLeadsNowhere,
    FileFailure::Kind::LinkUnresolved, FileFailure::Kind::LinkHoldsTheCopy,
    FileFailure::Kind::HeldForEditing,
};
constexpr FileStep fileStepsOfVersion2[] = {
    FileStep::None,
    FileStep::CopyingAFile,
    FileStep::ReadingAFolder,
    FileStep::CreatingAFolder,
    FileStep::MovingAFolder,
    FileStep::OpeningAFolder,
    FileStep::DeletingAFile,
    FileStep::RemovingAFolder,
    FileStep::RemovingALink,
    FileStep::CreatingTheTemporaryFile,
    FileStep::WritingTheTemporaryFile,
    FileStep::ReplacingTheFile,
    FileStep::FlushingTheCopiedFiles,
    FileStep::SettingPermissions,
    FileStep::MarkingTheCopyIncomplete,
};
using SavesKind = SavesFailure::Kind;
constexpr SavesKind savesKindsOfVersion2[] = {
    SavesKind::None,
    SavesKind::File,
    SavesKind::Lock,
    SavesKind::OwnWorkRunning,
    SavesKind::LaunchCopying,
    SavesKind::GameRunning,
    SavesKind::Cancelled,
    SavesKind::NotABackup,
    SavesKind::BackupHasNoSaves,
    SavesKind::LinkWouldBeReplaced,
    SavesKind::SlotLinkWouldGo,
    SavesKind::ReadOnly,
    SavesKind::RestoreUnsettled,
    SavesKind::NotMovedAside,
    SavesKind::NotInPlace,
    SavesKind::NotBackInPlace,
    SavesKind::StagedNotInPlace,
    SavesKind::LinkOnTheWay,
    SavesKind::LeadsOut,
    SavesKind::NotMovedOut,
    SavesKind::NotKept,
    SavesKind::StillIncomplete,
    SavesKind::Earlier,
    SavesKind::ReadOnlyTarget,
    SavesKind::NotWritable,
    SavesKind::NotAFolderForSaves,
};

// A number beyond those version 2 gave is damage.
template <typename Enum, std::size_t count>
bool fromNumber(const Enum (&then)[count], qint32 number, Enum *value)
{
    // Without a match *value stays as it was, so callers go by the result.
    const std::optional<Enum> found = valueNumbered(then, number);
    if (found)
        *value = *found;
    return found.has_value();
}

bool read(QDataStream &in, SystemCode &code)
{
    // The widths belong to the format: each qint32 takes four bytes from the stream, whatever type
    // the member has.
    qint32 kind = 0;
    qint32 number = 0;
    in >> kind >> number >> code.systemText;
    code.number = number;
    return fromNumber(systemCodeKindsOfVersion2, kind, &code.kind);
}

bool read(QDataStream &in, LockFailure &lock)
{
    qint32 outcome = 0;
    qint32 obstacle = 0;
    qint64 pid = 0;
    in >> outcome >> pid >> lock.holder.application >> lock.holder.host >> lock.holder.hostId >>
        lock.holder.bootId >> lock.fileName >> obstacle >> lock.obstaclePath;
    lock.holder.pid = pid;
    // The numbers are checked only once all the fields are out of the stream, which then stands at
    // the next part of the outer record.
    return fromNumber(lockOutcomesOfVersion2, outcome, &lock.outcome) &&
           fromNumber(lockObstaclesOfVersion2, obstacle, &lock.obstacle);
}

bool read(QDataStream &in, FileFailure &failure, int depth)
{
    qint32 kind = 0;
    qint32 step = 0;
    bool removal = false;
    in >> kind >> step >> failure.path >> failure.other >> failure.names;
    if (!read(in, failure.code) || !read(in, failure.lock))
        return false;
    in >> failure.savesIn >> failure.leftCopy >> removal;
    // Checked before the flag is followed: depth 8 passes and 9 fails, which bounds the recursion.
    if (!fromNumber(fileKindsOfVersion2, kind, &failure.kind) ||
        !fromNumber(fileStepsOfVersion2, step, &failure.step) || depth > deepestNesting)
        return false;
    if (removal) {
        // Filled before it is shared, as removal points to a const FileFailure.
        FileFailure inner;
        if (!read(in, inner, depth + 1))
            return false;
        failure.removal = std::make_shared<const FileFailure>(std::move(inner));
    }
    // Past its end a QDataStream gives zeros and empty values, which could pass for a plain
    // record; only the status tells that the bytes ran out.
    return in.status() == QDataStream::Ok;
}

bool read(QDataStream &in, SavesFailure &failure, int depth)
{
    qint32 kind = 0;
    bool cause = false;
    in >> kind >> failure.path >> failure.target >> failure.source >> failure.titles;
    // The parts are read in stream order, stopping at the first that fails. The file's depth is
    // checked here too, so a cause at depth 8 fails through its file at 9, and 7 is the deepest
    // that passes.
    if (!read(in, failure.code) || !read(in, failure.file, depth + 1) || !read(in, failure.lock))
        return false;
    in >> failure.restoring >> failure.earlierText >> cause;
    if (!fromNumber(savesKindsOfVersion2, kind, &failure.kind) || depth > deepestNesting)
        return false;
    if (cause) {
        SavesFailure inner;
        if (!read(in, inner, depth + 1))
            return false;
        failure.cause = std::make_shared<const SavesFailure>(std::move(inner));
    }
    return in.status() == QDataStream::Ok;
}

} // namespace

SavesFailure savesFailureOfVersion2(const QByteArray &bytes)
{
    QDataStream in(bytes);
    // Qt's types are laid out by the stream's version, so it is fixed: a newer Qt then reads the
    // same bytes the same way.
    in.setVersion(QDataStream::Qt_6_4);
    quint8 version = 0;
    in >> version;
    SavesFailure failure;
    // Bytes left over after the record refuse it as well. What was read until then is dropped, and
    // parseEarlierVersion() sees from failed() that the line holds no failure.
    if (version != version2Failure || !read(in, failure, 0) || !in.atEnd())
        return {};
    return failure;
}

} // namespace Launcher
