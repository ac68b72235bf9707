/*
 * Turns a TOML fault into one readable sentence, in Russian or English. phraseOf picks a pair of
 * texts by kind, with %1 and %2 still open; TomlError::text chooses the language, fills in the
 * names or the limit, and puts the line number in front where there is one. Nothing is kept
 * between calls, so one error can be told in both languages. A new kind needs its phrase here, and
 * a branch in text() when its blanks take more than the name.
 */
#include "game/tomlerror.h"

#include "game/language.h"

namespace Launcher {

namespace {

// %1 is the name, %2 the table.
TextPair phraseOf(TomlErrorKind kind)
{
    // The switch has no default, so a kind with no case, like those that break, ends at the empty
    // pair below. None therefore gives an empty phrase, and Unreadable does not get this far
    // because text() answers it first.
    switch (kind) {
    case TomlErrorKind::None:
    case TomlErrorKind::Unreadable:
        break;
    case TomlErrorKind::LargerThanLimit:
        return {"файл больше %1 МиБ", "the file is larger than %1 MiB"};
    case TomlErrorKind::TooLargeToIndex:
        return {"файл слишком велик", "the file is too large"};
    case TomlErrorKind::NotUtf8:
        return {"файл — не текст в кодировке «UTF-8»", "the file is not UTF-8 text"};
    case TomlErrorKind::CarriageReturnEndsFile:
        return {"файл кончается символом возврата каретки без перевода строки",
                "a carriage return without a line feed ends the file"};
    case TomlErrorKind::ArrayOfTables:
        return {"массивы таблиц не поддерживаются", "arrays of tables are not supported"};
    case TomlErrorKind::ClosingBracketExpected:
        return {"ожидается «]»", "']' expected"};
    case TomlErrorKind::TableDefinedTwice:
        return {"таблица [%1] задана дважды", "table [%1] defined twice"};
    case TomlErrorKind::EqualsSignExpected:
        return {"после «%1» ожидается «=»", "'=' expected after \"%1\""};
    case TomlErrorKind::KeyDefinedTwiceAtRoot:
        return {"ключ %1 задан дважды в корне файла", "key %1 defined twice at the root"};
    case TomlErrorKind::KeyDefinedTwiceInTable:
        return {"ключ %1 задан дважды в таблице [%2]", "key %1 defined twice in [%2]"};
    case TomlErrorKind::TextAfterValue:
        return {"лишний текст после значения", "unexpected text after the value"};
    case TomlErrorKind::KeyExpected:
        return {"ожидается ключ", "a key expected"};
    case TomlErrorKind::ValueExpected:
        return {"ожидается значение", "a value expected"};
    case TomlErrorKind::UnknownValue:
        return {"неизвестное значение «%1»", "unknown value \"%1\""};
    case TomlErrorKind::UnterminatedString:
        return {"текст в кавычках не закрыт", "unterminated string"};
    case TomlErrorKind::BadEscape:
        return {"недопустимая управляющая последовательность \\%1", "bad escape \\%1"};
    case TomlErrorKind::BadUnicodeEscape:
        return {"недопустимый код символа после обратной косой черты", "bad \\u escape"};
    case TomlErrorKind::UnterminatedLiteralString:
        return {"текст в апострофах не закрыт", "unterminated literal string"};
    case TomlErrorKind::UnterminatedMultilineString:
        return {"многострочный текст не закрыт", "unterminated multi-line string"};
    case TomlErrorKind::UnterminatedArray:
        return {"массив не закрыт", "unterminated array"};
    case TomlErrorKind::ArraysNestedTooDeep:
        break; // its noun follows the count
    case TomlErrorKind::CommaOrBracketExpected:
        return {"в массиве ожидается «,» или «]»", "',' or ']' expected in an array"};
    case TomlErrorKind::UnterminatedInlineTable:
        return {"встроенная таблица не закрыта", "unterminated inline table"};
    }
    return {"", ""};
}

} // namespace

QString TomlError::text(bool russian) const
{
    // The reason for an unreadable file comes whole from openFailure, so it takes no line prefix
    // and has no blanks to fill.
    if (kind == TomlErrorKind::Unreadable)
        return openFailure.text(russian);
    // For arrays nested too deep this is empty until the branch below builds the sentence, since
    // the Russian noun changes with the count.
    QString phrase = phraseOf(kind).text(russian);
    // Filled in one pass: a name holding "%2" stays as it is.
    if (kind == TomlErrorKind::KeyDefinedTwiceInTable)
        phrase = phrase.arg(name, table);
    else if (kind == TomlErrorKind::LargerThanLimit)
        phrase = phrase.arg(limit);
    else if (kind == TomlErrorKind::ArraysNestedTooDeep)
        phrase = pickText(russian, "массивы вложены глубже %1 %2", "arrays nested deeper than %1 %2")
                     .arg(QString::number(limit),
                          pickCountForm(russian, limit, "уровня", "уровней", "уровней", "level", "levels"));
    else if (phrase.contains(QLatin1String("%1")))
        phrase = phrase.arg(name);
    if (line <= 0)
        return phrase;
    return pickText(russian, "строка %1: %2", "line %1: %2").arg(QString::number(line), phrase);
}

} // namespace Launcher
