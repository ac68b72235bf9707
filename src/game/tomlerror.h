#pragma once

// Why a TOML file did not read, as a kind with the line and the names it concerns, so that each
// caller tells it in its own language: the sentence is made from the kind when it is shown.

#include "game/openfile.h"

#include <QMetaObject>
#include <QString>

namespace Launcher {

struct TomlError
{
    Q_GADGET
public:
    enum class Kind {
        None,
        // The file as a whole: no line.
        Unreadable,      // openFailure: why
        LargerThanLimit, // limit
        TooLargeToIndex,
        NotUtf8,
        // A line of the file.
        CarriageReturnEndsFile,
        ArrayOfTables,
        ClosingBracketExpected,
        TableDefinedTwice,      // name: the table
        EqualsSignExpected,     // name: the key
        KeyDefinedTwiceAtRoot,  // name: the key
        KeyDefinedTwiceInTable, // name: the key, table: its table
        TextAfterValue,
        KeyExpected,
        ValueExpected,
        UnknownValue, // name: the token
        UnterminatedString,
        BadEscape, // name: the character after the backslash
        BadUnicodeEscape,
        UnterminatedLiteralString,
        UnterminatedMultilineString,
        UnterminatedArray,
        ArraysNestedTooDeep, // limit
        CommaOrBracketExpected,
        UnterminatedInlineTable,
    };
    Q_ENUM(Kind)

    TomlError() = default;
    explicit TomlError(Kind kind, int line = 0, const QString &name = {}, const QString &table = {})
        : kind(kind)
        , line(line)
        , name(name)
        , table(table)
    {
    }

    Kind kind = Kind::None;
    int line = 0;            // 1-based; 0 for a fault of the whole file
    QString name;            // a key or table as the file writes it, a token or a character
    QString table;           // the table of a key defined twice
    qint64 limit = 0;        // the limit a file went past: in MiB, or levels of nested arrays
    OpenFailure openFailure; // why the file could not be opened or read

    bool failed() const { return kind != Kind::None; }
    bool operator==(const TomlError &) const = default;
    // The fault as one phrase, "line 3: ..." where it has a line: in English unless russian, so
    // that logs and internal errors keep the reader's English texts.
    QString text(bool russian = false) const;
};
using TomlErrorKind = TomlError::Kind;

} // namespace Launcher
