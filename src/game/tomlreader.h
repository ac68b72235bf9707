#pragma once

// Reading TOML text: the entries and table headers of a document's lines, and names as TOML
// writes them. The reader accepts the subset of TOML that the games' files use.

#include "game/tomlerror.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>

#include <functional>
#include <utility>

namespace Launcher {

// The pieces of a name as tomlKeyText writes it; empty for an empty text (the root table).
QStringList tomlKeyPieces(const QString &written);

// One key/value pair. Lines are 0-based line indexes of the document; columns count UTF-16
// code units of the line.
//
// A name is kept once, as TOML writes it (tomlKeyText: its pieces joined with ".", each bare
// where it can be, else quoted), which tells its pieces apart exactly ("Display.width" = 1 is
// one root key, not the width of [Display]) without a list per entry: lookups and comparisons
// compare these texts, the pieces are made when asked. Every entry of a table shares its
// table's text.
struct TomlEntry
{
    QString table; // "" for the root table
    QString key;
    QVariant value;
    int firstLine = 0;
    int lastLine = 0;
    int valueColumn = 0;
    int valueEndColumn = 0; // on lastLine, one past the value's closing character

    QStringList tablePieces() const; // empty for the root table
    QStringList keyPieces() const;
};

struct TomlTable
{
    QString name; // as TOML writes it, as TomlEntry::table
    int headerLine = 0;

    QStringList pieces() const;
};

} // namespace Launcher

// Moved as bytes when a document's list grows or shrinks: a large file has tens of thousands of
// entries, and copying each one's strings and value one by one made the list's growth cost a
// good part of the parse.
Q_DECLARE_TYPEINFO(Launcher::TomlEntry, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(Launcher::TomlTable, Q_RELOCATABLE_TYPE);

namespace Launcher {

// ASCII letters, digits, '_' and '-'.
bool isBareKeyChar(QChar c);
bool isBareTomlKey(const QString &text);
// One piece of a name as TOML writes it: bare where it can be, else quoted.
QString tomlPieceText(const QString &piece);
// A name as TOML writes it: its pieces joined with ".", each bare where it can be, else quoted.
QString tomlKeyText(const QStringList &pieces);
// A text as a TOML basic string, quotes included.
QString quoteTomlString(const QString &text);

// The reader's cursor over numbered lines (without their line ends); every read moves it past
// what it read. A fault is thrown as a TomlError that names its line; the caller catches it.
class TomlReader
{
public:
    // A line's text by its index; the view holds while the reader reads.
    using LineAt = std::function<QStringView(int)>;

    TomlReader(int lineCount, LineAt lineAt, int line = 0)
        : m_lineAt(std::move(lineAt))
        , m_lineCount(lineCount)
    {
        moveToLine(line);
    }
    // A reader of one line, numbered 0.
    static TomlReader ofLine(QStringView text)
    {
        return TomlReader(1, [text](int) { return text; });
    }

    // The entries and table headers of every line, in file order.
    void read(QList<TomlEntry> &entries, QList<TomlTable> &tables);
    // One pair that starts on the cursor's line, in the given table (as TOML writes it).
    TomlEntry readPair(const QString &table);
    // A dotted key from the cursor, as TOML writes it (tomlKeyText of its pieces); pieces, when
    // given, receives the pieces themselves.
    QString parseKey(QStringList *pieces = nullptr);

private:
    bool atEnd() const { return m_line >= m_lineCount; }
    // By position: a NUL character inside a line is text, not the line's end.
    bool atLineEnd() const { return m_column >= m_current.size(); }
    QChar peek(qsizetype offset = 0) const
    {
        const qsizetype at = m_column + offset;
        return at < m_current.size() ? m_current.at(at) : QChar();
    }
    void skipBlanks();
    bool lookingAt(QLatin1String text) const { return m_current.sliced(m_column).startsWith(text); }
    void expectLineEnd();
    void moveToLine(int line);
    void nextLine() { moveToLine(m_line + 1); }
    // Throws the fault at the cursor's line; the reader's boundary catches it, nothing beyond.
    [[noreturn]] void fail(TomlErrorKind kind, const QString &name = {}, const QString &table = {}) const;

    void parseTableHeader(QList<TomlTable> &tables);
    void parsePair(TomlEntry &entry);

    QString parseSimpleKey(bool *bare);
    QString sharedBareKey(QStringView text);
    void growBareKeys();
    QVariant parseValue();
    QString parseBasicString();
    void appendEscape(QString &text);
    QString parseLiteralString();
    QString parseMultilineString(QLatin1String delimiter);
    QVariantList parseArray();
    QString parseInlineTable();
    QVariant parseScalar();
    void skipArraySpace();

    const LineAt m_lineAt;
    const int m_lineCount;
    int m_line = 0;
    qsizetype m_column = 0;
    QStringView m_current;
    int m_arrayDepth = 0;
    QString m_table; // as TOML writes it, shared by the table's entries
    QSet<QString> m_tableNames;
    // A table's pairs all follow its one header, so a key can only repeat within the run of
    // pairs since the latest header: one set for that run, each key hashed once.
    QSet<QString> m_keysOfTable;
    // Bare keys repeat from table to table (each [GroupN] has its own key0): each text is kept
    // once and shared by its entries, which spares a large file an allocation per entry.
    // Open addressing by the text's hash, so that a key already seen is found without making a
    // string of it; a null string is a free slot.
    QList<QString> m_bareKeys;
    qsizetype m_bareKeyCount = 0;
};

} // namespace Launcher
