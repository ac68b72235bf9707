#pragma once

// A TOML file kept as its own lines with an index of its pairs and headers over them, so that
// an edit rewrites only the lines of the touched entry and everything else is written back byte
// for byte. The lines are read by TomlReader (tomlreader.h).

#include "game/tomlreader.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Launcher {

class TomlDocument
{
public:
    TomlDocument() = default;

    // Replaces the contents with the document held by the bytes. On failure the document has no
    // lines and the error tells the kind of fault and its line.
    bool parse(const QByteArray &bytes, TomlError *error = nullptr);
    // The same with the fault in English: "line N: message" (or "the file is not UTF-8 text").
    bool parse(const QByteArray &bytes, QString *error);

    // Lookups and edits by name take a table ("" = root) and a key of one piece each, as the
    // games' own names are: the key "a.b" is the one written "a.b" = ..., never a.b = ...
    int indexOf(const QString &table, const QString &key) const;
    // The same by pieces (no pieces = the root table): [a.b] c.d = ... is {"a", "b"}, {"c", "d"}.
    int indexOf(const QStringList &tablePieces, const QStringList &keyPieces) const;
    bool contains(const QString &table, const QString &key) const;
    QVariant value(const QString &table, const QString &key, const QVariant &defaultValue = {}) const;

    // The first entry that defines the table without a header of its own: an inline table or
    // other value of that name, or a dotted key below it (Display.width at the root defines
    // [Display]); null when there is none. The reader indexes such keys as they are written, so
    // a lookup by table and key does not find them.
    const TomlEntry *entryDefiningTable(const QStringList &tablePieces) const;
    // The entry whose full name (its table's and its key's pieces as one dotted key from the
    // root) has these pieces, however the file writes it: width under [Display], or Display.width
    // at the root; null when there is none. A key inside an inline table is not an entry.
    const TomlEntry *entryNamed(const QStringList &pieces) const;

    // Sets the value of the key in the table ("" = root), rewriting only that entry's lines or
    // inserting a line (and a header when the table has none); only those lines are read again.
    // Returns false, with the document unchanged, when the edited text does not read back, and
    // when a header is needed for a table that entryDefiningTable finds defined already.
    bool setValue(const QString &table, const QString &key, const QVariant &value, QString *error = nullptr);
    bool setValue(const QStringList &tablePieces, const QStringList &keyPieces, const QVariant &value,
                  QString *error = nullptr);
    // Deletes the entry's lines. False with an empty error when there is no such entry.
    bool remove(const QString &table, const QString &key, QString *error = nullptr);
    bool remove(const QStringList &tablePieces, const QStringList &keyPieces, QString *error = nullptr);

    // The file's bytes: lines joined with the document's line end, a line end after the last
    // line, and the byte-order marks when the file had them.
    QByteArray toByteArray() const;

    // Rebuilds entries and tables by reading all lines again. On failure nothing changes.
    bool reindex(QString *error = nullptr);

    // The lines without their line ends, exactly as in the file (or as edited). A line's view
    // holds until the document changes.
    int lineCount() const { return int(m_lines.size()); }
    QStringView line(int index) const;
    QStringList lines() const;
    // The value's text as written; the lines of a value over several lines are joined with LF.
    QString rawValue(const TomlEntry &entry) const;

    QList<TomlEntry> entries;
    QList<TomlTable> tables;
    QString newline = QStringLiteral("\n");
    bool hasBom = false;
    // Further byte-order marks right after the first, written back as they were.
    int repeatedBoms = 0;

private:
    // A line as read lies in m_text; an edited or inserted one is held in m_edited.
    struct LineSpan
    {
        qint32 start = 0;  // in m_text, or the index in m_edited when edited
        qint32 length = 0; // -1 when edited
    };

    void clearLines();
    void setLine(int index, const QString &text);
    void insertLines(int index, const QStringList &texts);
    void removeLines(int index, int count);
    void shiftLinesFrom(int index, int by);
    // Reads text as the one line of a pair of the table (as TOML writes it), numbered lineIndex.
    static bool readPairLine(const QString &text, int lineIndex, const QString &table, TomlEntry *entry,
                             QString *error);
    // A table's entries as indexes [begin, end) of entries; empty for a table with no header.
    struct EntryRun
    {
        int begin = 0;
        int end = 0;
        bool isEmpty() const { return begin == end; }
    };
    EntryRun entriesOf(const QString &table) const;
    // The table's place in tables; -1 when it has no header.
    int headerIndexOf(const QString &table) const;
    void indexTables();
    void indexTable(int index);
    void placeTable(int index);
    int indexOfWritten(const QString &table, const QString &key) const;
    // The first entry, in file order, whose full name is name (as TOML writes it) or, unless
    // sameOnly, lies below it.
    const TomlEntry *firstRelated(const QString &name, bool sameOnly) const;
    bool setWrittenValue(const QString &table, const QString &key, const QVariant &value, QString *error);
    bool removeWritten(const QString &table, const QString &key, QString *error);

    QString m_text;
    QList<LineSpan> m_lines;
    QStringList m_edited;
    // Each header's place in tables, found by its name's hash (open addressing, -1 = free):
    // a lookup goes straight to its table's entries. Rebuilt by a read, added to by an edit
    // that writes a header.
    QList<int> m_tableSlots;
};

// No TOML file the launcher reads is larger: the games' files and the user's are a few KiB.
inline constexpr qint64 maxTomlFileSize = 4 * 1024 * 1024;

enum class TomlFileLimit {
    Refuse,  // a larger file is an error
    ReadHead // only the leading maxTomlFileSize bytes are read
};

// Reads and parses a TOML file; false with the reason when it is not a regular file, cannot be
// opened or read, is larger than maxTomlFileSize (unless only its head is asked for) or does not
// parse. Never blocks on a FIFO or device put where the file belongs.
bool readTomlFile(const QString &path, TomlDocument &document, TomlError *error = nullptr,
                  TomlFileLimit limit = TomlFileLimit::Refuse);
// The same with the reason in English.
bool readTomlFile(const QString &path, TomlDocument &document, QString *error,
                  TomlFileLimit limit = TomlFileLimit::Refuse);

// A value as TOML text: booleans, integers, floats, arrays; everything else as a string.
QString formatTomlValue(const QVariant &value);

} // namespace Launcher
