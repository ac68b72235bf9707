#pragma once

// The failure records inside the saves' own records on the disk (the repair's notice): one line
// per field that holds something, "<key>\t<value>", a record inside another under the outer
// key + "." + its own field, every enum by the name it has in the code (so that a value put in
// anywhere in an enum never changes what an old record means), every value in encodeField's
// one encoding. Internal to src/saves.

#include "game/filefailure.h"
#include "game/lockfile.h"
#include "game/systemcode.h"
#include "saves/restorejournal.h"
#include "saves/savefields_p.h"
#include "saves/savesfailure.h"
#include "saves/savesrepairreport.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaEnum>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <tuple>

namespace Launcher {

// Every enum the records hold, each by the value that a field left out means (the one never
// written): named here, never taken from its place in the enum, so that a value put at the front
// of an enum changes nothing that an old record says. A field of an enum missing here does not
// build.
inline constexpr std::tuple recordedEnums{
    SystemCode::Kind::None,   OpenFailure::Kind::None,    LockFile::Outcome::Taken,
    LockObstacle::None,       FileFailure::Kind::None,    FileStep::None,
    SavesFailure::Kind::None, JournalProblem::Kind::None, RepairRecordProblem::Kind::None,
};
template <typename Enum> inline constexpr Enum absentValue = std::get<Enum>(recordedEnums);

// How version 2 numbered the values of the enums it wrote as numbers: the values then, in their
// order then.
inline constexpr SystemCode::Kind systemCodeKindsOfVersion2[] = {
    SystemCode::Kind::None, SystemCode::Kind::Errno, SystemCode::Kind::Win32};
inline constexpr OpenFailure::Kind openFailureKindsOfVersion2[] = {
    OpenFailure::Kind::None, OpenFailure::Kind::Folder, OpenFailure::Kind::NotRegular,
    OpenFailure::Kind::System};

// The name an enum value has in the code; empty for a value the enum does not name.
template <typename Enum> QByteArray enumName(Enum value)
{
    return QByteArray(QMetaEnum::fromType<Enum>().valueToKey(int(value)));
}

// The value an enum names so; none for a name it does not have.
template <typename Enum> std::optional<Enum> enumNamed(const QByteArray &name)
{
    const QMetaEnum meta = QMetaEnum::fromType<Enum>();
    for (int i = 0; i < meta.keyCount(); ++i) {
        if (name == meta.key(i))
            return Enum(meta.value(i));
    }
    return std::nullopt;
}

// Writes a record's lines in order.
class RecordFieldWriter
{
public:
    // Each left out when it holds nothing (an empty text, 0, an enum's absentValue).
    void text(const QByteArray &key, const QString &value);
    void number(const QByteArray &key, qint64 value);
    template <typename Enum> void name(const QByteArray &key, Enum value)
    {
        if (value != absentValue<Enum>)
            line(key, {enumName(value)});
    }
    // A line each.
    void texts(const QByteArray &key, const QStringList &values);
    // A line of several texts.
    void row(const QByteArray &key, const QStringList &values);

    const QByteArray &bytes() const { return m_bytes; }

private:
    void line(const QByteArray &key, const QList<QByteArray> &fields);

    QByteArray m_bytes;
};

// Reads back what RecordFieldWriter wrote. A record is whole only when each of its lines is
// taken by a field of the record (whole()): a key it does not know, a value that is no field, a
// name no enum has or a record nested deeper than any this launcher writes makes it one this
// launcher did not write.
class RecordFieldReader
{
public:
    // False when the line is no "<key>\t<value>..." of encoded fields.
    bool add(const QByteArray &line);

    // Each gives nothing (empty, 0, the enum's absentValue) for a field the record does not hold.
    QString text(const QByteArray &key);
    qint64 number(const QByteArray &key);
    template <typename Enum> Enum name(const QByteArray &key)
    {
        const QStringList values = single(key);
        if (values.isEmpty())
            return absentValue<Enum>;
        const std::optional<Enum> value = enumNamed<Enum>(values[0].toLatin1());
        if (!value || *value == absentValue<Enum>) // the absent value is never written
            m_damaged = true;
        return value.value_or(absentValue<Enum>);
    }
    QStringList texts(const QByteArray &key);
    // The lines of key, each of fieldCount texts.
    QList<QStringList> rows(const QByteArray &key, qsizetype fieldCount);

    // Whether any line is of key or of a record under it.
    bool holds(const QByteArray &key) const;
    // A record read deeper than any this launcher writes makes the whole one damaged.
    void markDamaged() { m_damaged = true; }

    bool whole() const { return !m_damaged && m_taken.size() == m_lines.size(); }

private:
    QStringList single(const QByteArray &key);

    QHash<QByteArray, QList<QStringList>> m_lines;
    QSet<QByteArray> m_taken;
    bool m_damaged = false;
};

void writeFields(RecordFieldWriter &out, const QByteArray &key, const SystemCode &code);
void writeFields(RecordFieldWriter &out, const QByteArray &key, const OpenFailure &failure);
void writeFields(RecordFieldWriter &out, const QByteArray &key, const LockFailure &failure);
void writeFields(RecordFieldWriter &out, const QByteArray &key, const FileFailure &failure);
void writeFields(RecordFieldWriter &out, const QByteArray &key, const SavesFailure &failure);

SystemCode readSystemCode(RecordFieldReader &in, const QByteArray &key);
OpenFailure readOpenFailure(RecordFieldReader &in, const QByteArray &key);
LockFailure readLockFailure(RecordFieldReader &in, const QByteArray &key);
FileFailure readFileFailure(RecordFieldReader &in, const QByteArray &key);
SavesFailure readSavesFailure(RecordFieldReader &in, const QByteArray &key);

// A SavesFailure as the notice's record of version 2 held it: the bytes of a QDataStream of its
// fields, enums by their numbers then. None when they are no such record.
SavesFailure savesFailureOfVersion2(const QByteArray &bytes);

} // namespace Launcher
