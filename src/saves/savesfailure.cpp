#include "saves/savesfailure.h"

#include <QDataStream>
#include <QIODevice>

namespace Launcher {

namespace {

// Raised whenever a field is added or a kind changes its meaning: an older record reads as none.
constexpr quint8 recordVersion = 1;
// Nesting of causes and removals deeper than any the saves make is a damaged record.
constexpr int deepestNesting = 8;

// QString travels as its UTF-16 units: a name that is no valid text comes back as it was.
void write(QDataStream &out, const SystemCode &code)
{
    out << qint32(code.kind) << qint32(code.number) << code.systemText;
}

void read(QDataStream &in, SystemCode &code)
{
    qint32 kind = 0;
    qint32 number = 0;
    in >> kind >> number >> code.systemText;
    code.kind = kind >= 0 && kind <= qint32(SystemCode::Kind::Win32) ? SystemCode::Kind(kind)
                                                                     : SystemCode::Kind::None;
    code.number = number;
}

void write(QDataStream &out, const LockFailure &lock)
{
    out << qint32(lock.outcome) << qint64(lock.holder.pid) << lock.holder.application << lock.holder.host
        << lock.holder.hostId << lock.holder.bootId << lock.fileName << qint32(lock.obstacle)
        << lock.obstaclePath;
}

void read(QDataStream &in, LockFailure &lock)
{
    qint32 outcome = 0;
    qint32 obstacle = 0;
    qint64 pid = 0;
    in >> outcome >> pid >> lock.holder.application >> lock.holder.host >> lock.holder.hostId >>
        lock.holder.bootId >> lock.fileName >> obstacle >> lock.obstaclePath;
    lock.holder.pid = pid;
    lock.outcome = outcome >= 0 && outcome <= qint32(LockFile::Outcome::CannotCreate)
                       ? LockFile::Outcome(outcome)
                       : LockFile::Outcome::Taken;
    lock.obstacle = obstacle >= 0 && obstacle <= qint32(LockObstacle::OtherForFolder) ? LockObstacle(obstacle)
                                                                                      : LockObstacle::None;
}

void write(QDataStream &out, const FileFailure &failure)
{
    out << qint32(failure.kind) << qint32(failure.step) << failure.path << failure.other << failure.names;
    write(out, failure.code);
    write(out, failure.lock);
    out << failure.savesIn << failure.leftCopy << bool(failure.removal);
    if (failure.removal)
        write(out, *failure.removal);
}

bool read(QDataStream &in, FileFailure &failure, int depth)
{
    qint32 kind = 0;
    qint32 step = 0;
    bool removal = false;
    in >> kind >> step >> failure.path >> failure.other >> failure.names;
    read(in, failure.code);
    read(in, failure.lock);
    in >> failure.savesIn >> failure.leftCopy >> removal;
    if (kind < 0 || kind > qint32(FileFailure::Kind::HeldForEditing) || step < 0 ||
        step > qint32(FileStep::MarkingTheCopyIncomplete) || depth > deepestNesting)
        return false;
    failure.kind = FileFailure::Kind(kind);
    failure.step = FileStep(step);
    if (removal) {
        FileFailure inner;
        if (!read(in, inner, depth + 1))
            return false;
        failure.removal = std::make_shared<const FileFailure>(std::move(inner));
    }
    return in.status() == QDataStream::Ok;
}

void write(QDataStream &out, const SavesFailure &failure)
{
    out << qint32(failure.kind) << failure.path << failure.target << failure.source << failure.titles;
    write(out, failure.code);
    write(out, failure.file);
    write(out, failure.lock);
    out << failure.restoring << failure.earlierText << bool(failure.cause);
    if (failure.cause)
        write(out, *failure.cause);
}

bool read(QDataStream &in, SavesFailure &failure, int depth)
{
    qint32 kind = 0;
    bool cause = false;
    in >> kind >> failure.path >> failure.target >> failure.source >> failure.titles;
    read(in, failure.code);
    if (!read(in, failure.file, depth + 1))
        return false;
    read(in, failure.lock);
    in >> failure.restoring >> failure.earlierText >> cause;
    if (kind < 0 || kind > qint32(SavesFailure::Kind::Last) || depth > deepestNesting)
        return false;
    failure.kind = SavesFailure::Kind(kind);
    if (cause) {
        SavesFailure inner;
        if (!read(in, inner, depth + 1))
            return false;
        failure.cause = std::make_shared<const SavesFailure>(std::move(inner));
    }
    return in.status() == QDataStream::Ok;
}

} // namespace

QByteArray SavesFailure::toBytes() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << recordVersion;
    write(out, *this);
    return bytes;
}

SavesFailure SavesFailure::fromBytes(const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    quint8 version = 0;
    in >> version;
    SavesFailure failure;
    if (version != recordVersion || !read(in, failure, 0) || !in.atEnd())
        return {};
    return failure;
}

} // namespace Launcher
