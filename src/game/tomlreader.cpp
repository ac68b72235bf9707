/*
 * Reads TOML text line by line into a list of pairs and a list of table headers, with the line and
 * column of each value, so that the text can later be edited in place. read() takes whole files
 * and readPair() a single pair; both go down through parsePair, parseKey and parseValue, which
 * share one cursor, m_line and m_column, and leave it just after what they read. The first fault
 * throws a TomlError, which ends the read. Keys and table names are stored in one normal spelling,
 * which tomlKeyPieces and tomlKeyText convert to and from pieces.
 */
#include "game/tomlreader.h"

#include <algorithm>
#include <limits>

namespace Launcher {

namespace {

// Arrays are read recursively; no real file comes near this depth, and a file built to go
// deeper would otherwise exhaust the stack (about 4,000 levels on a 1 MiB main thread).
constexpr int maxArrayDepth = 100;

// Compared by range because QChar::isDigit also accepts the digits of other scripts.
bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// QString's integer conversions accept blanks and a sign before the digits, so the digits are
// checked here first: "0x-1" or a "\u" escape of " 1F" must not be read as numbers.
bool hasOnlyDigitsOfBase(QStringView text, int base)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        bool ok = false;
        if (base == 16)
            ok = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
        else
            ok = u >= '0' && u < '0' + base;
        if (!ok)
            return false;
    }
    return true;
}

// How many ASCII digits start text at from.
qsizetype digitRun(QStringView text, qsizetype from)
{
    qsizetype at = from;
    while (at < text.size() && isAsciiDigit(text.at(at)))
        ++at;
    return at - from;
}

// [+-]?(0|[1-9][0-9]*) from from; the position after it, or -1.
qsizetype decimalDigitsEnd(QStringView text, qsizetype from)
{
    if (from < text.size() && (text.at(from) == u'+' || text.at(from) == u'-'))
        ++from;
    const qsizetype digits = digitRun(text, from);
    // A leading zero is allowed only as the whole number: "0" and "-0" pass, while "012" has a run
    // of three digits and gives -1.
    if (digits == 0 || (digits > 1 && text.at(from) == u'0'))
        return -1;
    return from + digits;
}

bool isDecimalInteger(QStringView text)
{
    return decimalDigitsEnd(text, 0) == text.size();
}

// [+-]?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool isDecimalFloat(QStringView text)
{
    // In "1.5e-3" the integer part ends at 1, the fraction at 3 and the exponent at 6, the size of
    // the text. The fraction and exponent are optional, so plain integers match too.
    qsizetype at = decimalDigitsEnd(text, 0);
    if (at < 0)
        return false;
    if (at < text.size() && text.at(at) == u'.') {
        const qsizetype fraction = digitRun(text, at + 1);
        if (fraction == 0)
            return false;
        at += 1 + fraction;
    }
    if (at < text.size() && (text.at(at) == u'e' || text.at(at) == u'E')) {
        ++at;
        if (at < text.size() && (text.at(at) == u'+' || text.at(at) == u'-'))
            ++at;
        const qsizetype exponent = digitRun(text, at);
        if (exponent == 0)
            return false;
        at += exponent;
    }
    return at == text.size();
}

// dddd-dd-dd at the start of text.
bool startsWithDate(QStringView text)
{
    return text.size() >= 10 && digitRun(text, 0) >= 4 && text.at(4) == u'-' && digitRun(text, 5) >= 2 &&
           text.at(7) == u'-' && digitRun(text, 8) >= 2;
}

bool isDate(QStringView text)
{
    return text.size() == 10 && startsWithDate(text);
}

// A date, or dd:dd, at the start of text.
bool startsWithDateOrTime(QStringView text)
{
    return startsWithDate(text) ||
           (text.size() >= 5 && digitRun(text, 0) >= 2 && text.at(2) == u':' && digitRun(text, 3) >= 2);
}

// The decimal value of an integer already checked by isDecimalInteger; false beyond 64 bits.
bool decimalValue(QStringView text, qlonglong *value)
{
    const bool negative = text.front() == u'-';
    qsizetype at = (text.front() == u'-' || text.front() == u'+') ? 1 : 0;
    // Gathered as a negative number, whose range holds the smallest 64-bit integer too.
    qlonglong number = 0;
    constexpr qlonglong lowest = std::numeric_limits<qlonglong>::min();
    for (; at < text.size(); ++at) {
        const int digit = text.at(at).unicode() - u'0';
        // The first test keeps number * 10 in range, the second the subtraction. After
        // 922337203685477580 a last digit of 8 still fits and gives the lowest value; a 9 is
        // refused.
        if (number < lowest / 10 || number * 10 < lowest + digit)
            return false;
        number = number * 10 - digit;
    }
    if (!negative) {
        if (number == lowest)
            return false;
        number = -number;
    }
    *value = number;
    return true;
}

// The character that a backslash and this letter stand for; 0 when it is no such escape.
char16_t oneLetterEscape(char16_t letter)
{
    constexpr std::pair<char16_t, char16_t> escapes[] = {{u'"', u'"'}, {u'\\', u'\\'}, {u'b', 0x08},
                                                         {u'e', 0x1B}, {u'f', 0x0C},   {u'n', 0x0A},
                                                         {u'r', 0x0D}, {u't', 0x09}};
    for (const auto &[escape, stands] : escapes) {
        if (letter == escape)
            return stands;
    }
    return 0;
}

} // namespace

void TomlReader::moveToLine(int line)
{
    m_line = line;
    m_column = 0;
    m_current = line < m_lineCount ? m_lineAt(line) : QStringView();
}

void TomlReader::skipBlanks()
{
    while (m_column < m_current.size() && (m_current.at(m_column) == u' ' || m_current.at(m_column) == u'\t'))
        ++m_column;
}

void TomlReader::expectLineEnd()
{
    skipBlanks();
    if (!atLineEnd() && peek() != u'#')
        fail(TomlErrorKind::TextAfterValue);
}

void TomlReader::fail(TomlErrorKind kind, const QString &name, const QString &table) const
{
    // m_line counts from 0 and the error from 1. Since this throws, code after a call to fail()
    // can rely on the condition just checked.
    throw TomlError(kind, m_line + 1, name, table);
}

void TomlReader::read(QList<TomlEntry> &entries, QList<TomlTable> &tables)
{
    // Each parse leaves m_line on the last line it used, even after a value over several lines, so
    // the single nextLine() below goes on to the first unread one.
    while (!atEnd()) {
        skipBlanks();
        if (atLineEnd() || peek() == u'#') {
            nextLine();
            continue;
        }
        if (peek() == u'[') {
            parseTableHeader(tables);
        } else {
            // The entry is built in place in the list. When parsePair throws, a partly filled
            // entry stays at the end, so a caller must not use the list after a fault.
            entries.emplace_back();
            parsePair(entries.back());
        }
        nextLine();
    }
}

TomlEntry TomlReader::readPair(const QString &table)
{
    // The table must come in its normal written spelling, as it is copied into the entry. The key
    // is checked for duplicates only against the keys this reader holds, not against a document.
    m_table = table;
    skipBlanks();
    TomlEntry entry;
    parsePair(entry);
    return entry;
}

void TomlReader::parseTableHeader(QList<TomlTable> &tables)
{
    if (peek(1) == u'[')
        fail(TomlErrorKind::ArrayOfTables);
    ++m_column;
    skipBlanks();
    // parseKey normalises the name, so [ a . "b" ] is stored as a.b and counts as the same table
    // as [a.b].
    m_table = parseKey();
    skipBlanks();
    if (peek() != u']')
        fail(TomlErrorKind::ClosingBracketExpected);
    ++m_column;
    expectLineEnd();
    // An unchanged size after the insert shows a duplicate with one hash lookup instead of two.
    // parsePair does the same for keys.
    const qsizetype known = m_tableNames.size();
    m_tableNames.insert(m_table);
    if (m_tableNames.size() == known)
        fail(TomlErrorKind::TableDefinedTwice, m_table);
    // Keys need to be unique within one table only. No header may come twice, so the keys of the
    // table left behind are not needed again.
    m_keysOfTable.clear();
    tables.append(TomlTable{m_table, m_line});
}

void TomlReader::parsePair(TomlEntry &entry)
{
    entry.table = m_table;
    entry.firstLine = m_line;
    entry.key = parseKey();
    skipBlanks();
    if (peek() != u'=')
        fail(TomlErrorKind::EqualsSignExpected, tomlKeyPieces(entry.key).join(u'.'));
    ++m_column;
    skipBlanks();
    // In width = 80 the value starts at column 8 and ends before column 10. The start belongs to
    // firstLine and the end to lastLine, which differ for a value over several lines.
    entry.valueColumn = int(m_column);
    entry.value = parseValue();
    entry.lastLine = m_line;
    entry.valueEndColumn = int(m_column);
    expectLineEnd();
    const qsizetype known = m_keysOfTable.size();
    m_keysOfTable.insert(entry.key);
    if (m_keysOfTable.size() == known) {
        // Spelt as the file writes it, so that the message names the line: a piece holding a dot
        // keeps its quotes, and a root key is in no table.
        if (entry.table.isEmpty())
            fail(TomlErrorKind::KeyDefinedTwiceAtRoot, entry.key);
        fail(TomlErrorKind::KeyDefinedTwiceInTable, entry.key, entry.table);
    }
}

QString TomlReader::parseKey(QStringList *pieces)
{
    // The input a . "b.c" gives the pieces a and b.c, and the written form a."b.c". Quotes that a
    // piece does not need are dropped, so one name has one spelling and can be compared as text.
    QString written;
    for (bool first = true;; first = false) {
        bool bare = false;
        QString piece = parseSimpleKey(&bare);
        if (pieces)
            pieces->append(piece);
        // A bare piece is written as it is: most keys are one such piece, kept as read.
        if (!bare)
            piece = tomlPieceText(piece);
        if (first) {
            written = std::move(piece);
        } else {
            written += u'.';
            written += piece;
        }
        skipBlanks();
        if (peek() != u'.') {
            // A shared key has no room to give back, and squeezing it would copy it.
            if (written.capacity() > written.size())
                written.squeeze();
            return written;
        }
        ++m_column;
        skipBlanks();
    }
}

QString TomlReader::parseSimpleKey(bool *bare)
{
    *bare = false;
    if (peek() == u'"')
        return parseBasicString();
    if (peek() == u'\'')
        return parseLiteralString();
    *bare = true;
    const qsizetype start = m_column;
    while (!atLineEnd() && isBareKeyChar(m_current.at(m_column)))
        ++m_column;
    // Refusing an empty bare key also keeps null strings free to mark the open slots in
    // m_bareKeys.
    if (m_column == start)
        fail(TomlErrorKind::KeyExpected);
    return sharedBareKey(m_current.sliced(start, m_column - start));
}

QString TomlReader::sharedBareKey(QStringView text)
{
    // Growing at half load leaves free slots, and the probe below relies on one to stop. With 64
    // slots and 32 keys held the next call grows the table, as 66 is more than 64.
    if (2 * (m_bareKeyCount + 1) > m_bareKeys.size())
        growBareKeys();
    const size_t mask = size_t(m_bareKeys.size()) - 1;
    size_t slot = qHash(text, size_t(0)) & mask;
    for (; !m_bareKeys.at(slot).isNull(); slot = (slot + 1) & mask) {
        // Returning the held string shares its buffer, so a key repeated in many tables is stored
        // once.
        if (m_bareKeys.at(slot) == text)
            return m_bareKeys.at(slot);
    }
    m_bareKeys[slot] = text.toString();
    ++m_bareKeyCount;
    return m_bareKeys.at(slot);
}

void TomlReader::growBareKeys()
{
    // Starting at 64 and doubling keeps the size a power of two, which the masks here and in
    // sharedBareKey need.
    QList<QString> old =
        std::exchange(m_bareKeys, QList<QString>(qMax<qsizetype>(64, 2 * m_bareKeys.size())));
    const size_t mask = size_t(m_bareKeys.size()) - 1;
    for (QString &key : old) {
        if (key.isNull())
            continue;
        // The hash and its seed must match those in sharedBareKey, or keys would not be found
        // again. The old keys are all different, so only a free slot is sought.
        size_t slot = qHash(key, size_t(0)) & mask;
        while (!m_bareKeys.at(slot).isNull())
            slot = (slot + 1) & mask;
        m_bareKeys[slot] = std::move(key);
    }
}

QVariant TomlReader::parseValue()
{
    const QChar c = peek();
    if (c == u'"') {
        // The three quotes have to be tried first: read as a basic string they would be an empty
        // text followed by a stray quote.
        if (lookingAt(QLatin1String("\"\"\"")))
            return parseMultilineString(QLatin1String("\"\"\""));
        return parseBasicString();
    }
    if (c == u'\'') {
        if (lookingAt(QLatin1String("'''")))
            return parseMultilineString(QLatin1String("'''"));
        return parseLiteralString();
    }
    if (c == u'[')
        return parseArray();
    if (c == u'{')
        return parseInlineTable();
    return parseScalar();
}

QString TomlReader::parseBasicString()
{
    ++m_column;
    // Most strings hold no escape: their text is taken in one piece.
    const qsizetype start = m_column;
    while (m_column < m_current.size() && m_current.at(m_column) != u'"' && m_current.at(m_column) != u'\\')
        ++m_column;
    if (atLineEnd())
        fail(TomlErrorKind::UnterminatedString);
    QString text = m_current.sliced(start, m_column - start).toString();
    for (;;) {
        if (atLineEnd())
            fail(TomlErrorKind::UnterminatedString);
        const QChar c = m_current.at(m_column++);
        if (c == u'"') {
            text.squeeze(); // kept as long as the document: no room left over from appending
            return text;
        }
        if (c == u'\\') {
            appendEscape(text);
            continue;
        }
        const qsizetype run = m_column - 1;
        while (m_column < m_current.size() && m_current.at(m_column) != u'"' &&
               m_current.at(m_column) != u'\\')
            ++m_column;
        text += m_current.sliced(run, m_column - run);
    }
}

void TomlReader::appendEscape(QString &text)
{
    const QChar escape = peek();
    if (!atLineEnd())
        ++m_column;
    if (const char16_t stands = oneLetterEscape(escape.unicode())) {
        text += QChar(stands);
        return;
    }
    switch (escape.unicode()) {
    case u'u':
    case u'U': {
        const qsizetype digits = escape == u'u' ? 4 : 8;
        const QStringView hex = m_current.sliced(m_column).left(digits);
        if (hex.size() < digits || !hasOnlyDigitsOfBase(hex, 16))
            fail(TomlErrorKind::BadUnicodeEscape);
        const char32_t codePoint = hex.toUInt(nullptr, 16);
        // Beyond the last code point QString::fromUcs4 yields unrelated characters, and a
        // surrogate is no character at all: it would be written back as "?".
        if (codePoint > QChar::LastValidCodePoint || QChar::isSurrogate(codePoint))
            fail(TomlErrorKind::BadUnicodeEscape);
        text += QString::fromUcs4(&codePoint, 1);
        m_column += digits;
        break;
    }
    default:
        fail(TomlErrorKind::BadEscape, QString(escape));
    }
}

QString TomlReader::parseLiteralString()
{
    ++m_column;
    const qsizetype close = m_current.indexOf(u'\'', m_column);
    if (close < 0)
        fail(TomlErrorKind::UnterminatedLiteralString);
    const QString text = m_current.sliced(m_column, close - m_column).toString();
    m_column = close + 1;
    return text;
}

QString TomlReader::parseMultilineString(QLatin1String delimiter)
{
    m_column += delimiter.size();
    if (atLineEnd())
        nextLine();
    QString text;
    for (;;) {
        if (atEnd())
            fail(TomlErrorKind::UnterminatedMultilineString);
        const qsizetype close = m_current.indexOf(delimiter, m_column);
        if (close >= 0) {
            text += m_current.sliced(m_column, close - m_column);
            m_column = close + delimiter.size();
            text.squeeze();
            return text;
        }
        // No delimiter on this line: the rest of it is text, and an LF stands for the line end
        // whatever the file uses.
        text += m_current.sliced(m_column);
        text += u'\n';
        nextLine();
    }
}

void TomlReader::skipArraySpace()
{
    // Blanks, comments and line ends may stand between the parts of an array, so parseArray calls
    // this before and after each item.
    for (;;) {
        if (atEnd())
            fail(TomlErrorKind::UnterminatedArray);
        skipBlanks();
        if (atLineEnd() || peek() == u'#') {
            nextLine();
            continue;
        }
        return;
    }
}

QVariantList TomlReader::parseArray()
{
    // The depth goes up on entry and down on a normal return, so it counts the arrays open at once
    // rather than all arrays in the file.
    if (++m_arrayDepth > maxArrayDepth) {
        TomlError tooDeep(TomlErrorKind::ArraysNestedTooDeep, m_line + 1);
        tooDeep.limit = maxArrayDepth;
        throw tooDeep;
    }
    ++m_column;
    QVariantList items;
    for (;;) {
        skipArraySpace();
        // Testing for the bracket before each item accepts both [] and a comma after the last
        // item, as in [1, 2,].
        if (peek() == u']')
            break;
        items.append(parseValue());
        skipArraySpace();
        if (peek() == u',') {
            ++m_column;
            continue;
        }
        if (peek() != u']')
            fail(TomlErrorKind::CommaOrBracketExpected);
        break;
    }
    ++m_column;
    --m_arrayDepth;
    items.squeeze();
    return items;
}

QString TomlReader::parseInlineTable()
{
    const qsizetype start = m_column;
    // For { a = { b = 1 } } the depth goes 1, 2, 1, 0, and the last brace ends the value. The
    // table is kept as its text, braces included, and has to close on the line it starts on.
    int depth = 0;
    for (qsizetype i = start; i < m_current.size(); ++i) {
        if (m_current.at(i) == u'{') {
            ++depth;
        } else if (m_current.at(i) == u'}' && --depth == 0) {
            m_column = i + 1;
            return m_current.sliced(start, m_column - start).toString();
        }
    }
    fail(TomlErrorKind::UnterminatedInlineTable);
}

QVariant TomlReader::parseScalar()
{
    const auto endsToken = [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'#' || c == u',' || c == u']' || c == u'}';
    };
    const qsizetype start = m_column;
    while (m_column < m_current.size() && !endsToken(m_current.at(m_column)))
        ++m_column;
    QStringView token = m_current.sliced(start, m_column - start);

    // A date, a space and a time are one token.
    if (isDate(token) && peek() == u' ' && peek(1).isDigit()) {
        // The blank before the time ended the first scan; without this step the time would be left
        // as stray text after the value.
        ++m_column;
        while (!atLineEnd() && !peek().isSpace() && peek() != u'#' && peek() != u',' && peek() != u']')
            ++m_column;
        token = m_current.sliced(start, m_column - start);
    }

    if (token.isEmpty())
        fail(TomlErrorKind::ValueExpected);
    if (token == u"true")
        return true;
    if (token == u"false")
        return false;

    // Only a token that holds an underscore is copied to drop it.
    QString withoutUnderscores;
    QStringView digits = token;
    if (token.contains(u'_')) {
        withoutUnderscores = token.toString().remove(u'_');
        digits = withoutUnderscores;
    }
    qlonglong number = 0;
    // An integer beyond 64 bits does not return here; isDecimalFloat accepts it further down, and
    // it becomes a double.
    if (isDecimalInteger(digits) && decimalValue(digits, &number))
        return number;
    static constexpr std::pair<QLatin1String, int> prefixes[] = {
        {QLatin1String("0x"), 16}, {QLatin1String("0o"), 8}, {QLatin1String("0b"), 2}};
    for (const auto &[prefix, base] : prefixes) {
        if (!digits.startsWith(prefix))
            continue;
        const QStringView rest = digits.sliced(2);
        bool ok = false;
        // The digits are checked without the prefix: 0x1F gives 31. A value beyond the signed
        // 64-bit range leaves ok false and ends as an unknown value.
        if (hasOnlyDigitsOfBase(rest, base)) {
            number = rest.toLongLong(&ok, base);
            if (ok)
                return number;
        }
    }
    if (isDecimalFloat(digits)) {
        bool ok = false;
        const double real = digits.toDouble(&ok);
        if (ok)
            return real;
    }
    // Infinities and NaN come back as float, while other reals are double, so a caller that tests
    // the QVariant's type meets both.
    if (digits == u"inf" || digits == u"+inf")
        return std::numeric_limits<float>::infinity();
    if (digits == u"-inf")
        return -std::numeric_limits<float>::infinity();
    if (digits == u"nan" || digits == u"+nan" || digits == u"-nan")
        return std::numeric_limits<float>::quiet_NaN();
    // Dates and times are kept as text exactly as written, so they have the same type as a quoted
    // string.
    if (startsWithDateOrTime(token))
        return token.toString();
    fail(TomlErrorKind::UnknownValue, token.toString());
}

QStringList tomlKeyPieces(const QString &written)
{
    QStringList pieces;
    if (written.isEmpty())
        return pieces;
    try {
        TomlReader::ofLine(written).parseKey(&pieces);
    } catch (const TomlError &) {
        // Only a text that tomlKeyText did not write gets here: it stands for itself.
        return {written};
    }
    return pieces;
}

QStringList TomlEntry::tablePieces() const
{
    return tomlKeyPieces(table);
}

QStringList TomlEntry::keyPieces() const
{
    return tomlKeyPieces(key);
}

QStringList TomlTable::pieces() const
{
    return tomlKeyPieces(name);
}

bool isBareKeyChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
}

bool isBareTomlKey(const QString &text)
{
    // An empty piece needs its quotes, as the parser refuses a key with no characters.
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!isBareKeyChar(c))
            return false;
    }
    return true;
}

// The reverse of tomlKeyPieces: the pieces a.b and c give "a.b".c, where the quotes keep the first
// dot from splitting the key.
QString tomlKeyText(const QStringList &pieces)
{
    QStringList written;
    written.reserve(pieces.size());
    for (const QString &piece : pieces)
        written.append(tomlPieceText(piece));
    return written.join(u'.');
}

QString tomlPieceText(const QString &piece)
{
    return isBareTomlKey(piece) ? piece : quoteTomlString(piece);
}

QString quoteTomlString(const QString &text)
{
    QString quoted;
    quoted.reserve(text.size() + 2);
    quoted += u'"';
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'"')
            quoted += QLatin1String("\\\"");
        else if (u == u'\\')
            quoted += QLatin1String("\\\\");
        else if (u < 32 || u == 127)
            quoted += QLatin1String("\\u") + QString::number(uint(u), 16).rightJustified(4, u'0').toUpper();
        else
            quoted += c;
    }
    quoted += u'"';
    return quoted;
}

} // namespace Launcher
