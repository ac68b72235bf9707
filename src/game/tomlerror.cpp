#include "game/tomlerror.h"

#include "game/language.h"

namespace Launcher {

namespace {

const char *const translationContext = "TomlError";

// The English texts, which the Russian catalogue translates under this context. %1 is the name,
// %2 the table.
const char *phraseOf(TomlErrorKind kind)
{
    switch (kind) {
    case TomlErrorKind::None:
    case TomlErrorKind::Unreadable:
        break;
    case TomlErrorKind::LargerThanLimit:
        return QT_TRANSLATE_NOOP("TomlError", "the file is larger than %1 MiB");
    case TomlErrorKind::TooLargeToIndex:
        return QT_TRANSLATE_NOOP("TomlError", "the file is too large");
    case TomlErrorKind::NotUtf8:
        return QT_TRANSLATE_NOOP("TomlError", "the file is not UTF-8 text");
    case TomlErrorKind::CarriageReturnEndsFile:
        return QT_TRANSLATE_NOOP("TomlError", "a carriage return without a line feed ends the file");
    case TomlErrorKind::ArrayOfTables:
        return QT_TRANSLATE_NOOP("TomlError", "arrays of tables are not supported");
    case TomlErrorKind::ClosingBracketExpected:
        return QT_TRANSLATE_NOOP("TomlError", "']' expected");
    case TomlErrorKind::TableDefinedTwice:
        return QT_TRANSLATE_NOOP("TomlError", "table [%1] defined twice");
    case TomlErrorKind::EqualsSignExpected:
        return QT_TRANSLATE_NOOP("TomlError", "'=' expected after \"%1\"");
    case TomlErrorKind::KeyDefinedTwiceAtRoot:
        return QT_TRANSLATE_NOOP("TomlError", "key %1 defined twice at the root");
    case TomlErrorKind::KeyDefinedTwiceInTable:
        return QT_TRANSLATE_NOOP("TomlError", "key %1 defined twice in [%2]");
    case TomlErrorKind::TextAfterValue:
        return QT_TRANSLATE_NOOP("TomlError", "unexpected text after the value");
    case TomlErrorKind::KeyExpected:
        return QT_TRANSLATE_NOOP("TomlError", "a key expected");
    case TomlErrorKind::ValueExpected:
        return QT_TRANSLATE_NOOP("TomlError", "a value expected");
    case TomlErrorKind::UnknownValue:
        return QT_TRANSLATE_NOOP("TomlError", "unknown value \"%1\"");
    case TomlErrorKind::UnterminatedString:
        return QT_TRANSLATE_NOOP("TomlError", "unterminated string");
    case TomlErrorKind::BadEscape:
        return QT_TRANSLATE_NOOP("TomlError", "bad escape \\%1");
    case TomlErrorKind::BadUnicodeEscape:
        return QT_TRANSLATE_NOOP("TomlError", "bad \\u escape");
    case TomlErrorKind::UnterminatedLiteralString:
        return QT_TRANSLATE_NOOP("TomlError", "unterminated literal string");
    case TomlErrorKind::UnterminatedMultilineString:
        return QT_TRANSLATE_NOOP("TomlError", "unterminated multi-line string");
    case TomlErrorKind::UnterminatedArray:
        return QT_TRANSLATE_NOOP("TomlError", "unterminated array");
    case TomlErrorKind::ArraysNestedTooDeep:
        return QT_TRANSLATE_NOOP("TomlError", "arrays nested deeper than %1 levels");
    case TomlErrorKind::CommaOrBracketExpected:
        return QT_TRANSLATE_NOOP("TomlError", "',' or ']' expected in an array");
    case TomlErrorKind::UnterminatedInlineTable:
        return QT_TRANSLATE_NOOP("TomlError", "unterminated inline table");
    }
    return "";
}

} // namespace

QString TomlError::text(bool russian) const
{
    if (kind == TomlErrorKind::Unreadable)
        return detail;
    QString phrase = translatedText(russian, translationContext, phraseOf(kind));
    // Filled in one pass: a name holding "%2" stays as it is.
    if (kind == TomlErrorKind::KeyDefinedTwiceInTable)
        phrase = phrase.arg(name, table);
    else if (phrase.contains(QLatin1String("%1")))
        phrase = phrase.arg(name);
    if (line <= 0)
        return phrase;
    return translatedText(russian, translationContext, QT_TRANSLATE_NOOP("TomlError", "line %1: %2"))
        .arg(QString::number(line), phrase);
}

} // namespace Launcher
