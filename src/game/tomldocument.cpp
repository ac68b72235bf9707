#include "game/tomldocument.h"

#include "game/openfile.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <limits>
#include <utility>

namespace Launcher {

namespace {

const QByteArray utf8Bom("\xEF\xBB\xBF");

// Arrays are read recursively; no real file comes near this depth, and a file built to go
// deeper would otherwise exhaust the stack (about 4,000 levels on a 1 MiB main thread).
constexpr int maxArrayDepth = 100;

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

// The head of a longer file may end inside a character: that character lies beyond the head,
// so it is left out rather than taken for text that is not UTF-8.
QByteArray withoutCutCharacter(QByteArray head)
{
    qsizetype lead = head.size() - 1;
    while (lead >= 0 && head.size() - lead < 4 && (uchar(head.at(lead)) & 0xC0) == 0x80)
        --lead;
    if (lead < 0)
        return head;
    const uchar first = uchar(head.at(lead));
    const qsizetype length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    if (head.size() - lead < length)
        head.truncate(lead);
    return head;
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

// Whether a line may start a pair: neither blank, a comment nor a header, and holding a "=".
// Counted before the read to size the list of entries; lines of a multi-line value may pass.
bool mayHoldPair(QStringView line)
{
    qsizetype at = 0;
    while (at < line.size() && (line.at(at) == u' ' || line.at(at) == u'\t'))
        ++at;
    return at < line.size() && line.at(at) != u'#' && line.at(at) != u'[' && line.sliced(at).contains(u'=');
}

bool isBlankLine(QStringView line)
{
    return line.trimmed().isEmpty();
}

// One piece as TOML writes it.
QString keyText(const QString &key)
{
    return isBareTomlKey(key) ? key : quoteTomlString(key);
}

// A table of one piece as TOML writes it; "" stays the root table.
QString tableText(const QString &table)
{
    return table.isEmpty() ? QString() : keyText(table);
}

// Whether a name as TOML writes it continues past prefix (another such name) as a dotted key
// does: Display.width below Display. Each piece of a written name ends where its own text says
// (a bare piece at the first character that is no bare key's, a quoted one at its closing
// quote), so a prefix of the text that ends before a "." is a prefix of the pieces.
bool continuesPast(QStringView written, QStringView prefix)
{
    return written.size() > prefix.size() && written.at(prefix.size()) == u'.' && written.startsWith(prefix);
}

enum class FullName { Unrelated, Same, Below };

// How an entry's full name (its table's and its key's pieces as one dotted key from the root)
// stands to name (as TOML writes it), for an entry whose table is the root or lies above name;
// an entry of name's own table or of one below it is unrelated. Compared in place: an edit asks
// this of every entry of the root and of the tables above name, and building each full name
// made a large document's edits cost more than its parse.
FullName fullNameRelation(const TomlEntry &entry, const QString &name)
{
    if (!entry.table.isEmpty() && !continuesPast(name, entry.table))
        return FullName::Unrelated;
    const QStringView rest =
        entry.table.isEmpty() ? QStringView(name) : QStringView(name).sliced(entry.table.size() + 1);
    if (entry.key == rest)
        return FullName::Same;
    // The key runs on past the rest of the name: a dotted key below it.
    return continuesPast(entry.key, rest) ? FullName::Below : FullName::Unrelated;
}

bool failWith(TomlError *error, TomlError failure)
{
    if (error)
        *error = std::move(failure);
    return false;
}

} // namespace

// The reader's cursor over a document's lines; every read moves it past what it read.
class TomlReader
{
public:
    explicit TomlReader(const TomlDocument &document, int line = 0)
        : m_document(document)
        , m_lineCount(document.lineCount())
    {
        moveToLine(line);
    }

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

    const TomlDocument &m_document;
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

void TomlReader::moveToLine(int line)
{
    m_line = line;
    m_column = 0;
    m_current = line < m_lineCount ? m_document.line(line) : QStringView();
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
    throw TomlError(kind, m_line + 1, name, table);
}

void TomlReader::read(QList<TomlEntry> &entries, QList<TomlTable> &tables)
{
    while (!atEnd()) {
        skipBlanks();
        if (atLineEnd() || peek() == u'#') {
            nextLine();
            continue;
        }
        if (peek() == u'[') {
            parseTableHeader(tables);
        } else {
            entries.emplace_back();
            parsePair(entries.back());
        }
        nextLine();
    }
}

TomlEntry TomlReader::readPair(const QString &table)
{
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
    m_table = parseKey();
    skipBlanks();
    if (peek() != u']')
        fail(TomlErrorKind::ClosingBracketExpected);
    ++m_column;
    expectLineEnd();
    const qsizetype known = m_tableNames.size();
    m_tableNames.insert(m_table);
    if (m_tableNames.size() == known)
        fail(TomlErrorKind::TableDefinedTwice, m_table);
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
    QString written;
    for (bool first = true;; first = false) {
        bool bare = false;
        QString piece = parseSimpleKey(&bare);
        if (pieces)
            pieces->append(piece);
        // A bare piece is written as it is: most keys are one such piece, kept as read.
        if (!bare)
            piece = keyText(piece);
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
    if (m_column == start)
        fail(TomlErrorKind::KeyExpected);
    return sharedBareKey(m_current.sliced(start, m_column - start));
}

QString TomlReader::sharedBareKey(QStringView text)
{
    if (2 * (m_bareKeyCount + 1) > m_bareKeys.size())
        growBareKeys();
    const size_t mask = size_t(m_bareKeys.size()) - 1;
    size_t slot = qHash(text, size_t(0)) & mask;
    for (; !m_bareKeys.at(slot).isNull(); slot = (slot + 1) & mask) {
        if (m_bareKeys.at(slot) == text)
            return m_bareKeys.at(slot);
    }
    m_bareKeys[slot] = text.toString();
    ++m_bareKeyCount;
    return m_bareKeys.at(slot);
}

void TomlReader::growBareKeys()
{
    QList<QString> old =
        std::exchange(m_bareKeys, QList<QString>(qMax<qsizetype>(64, 2 * m_bareKeys.size())));
    const size_t mask = size_t(m_bareKeys.size()) - 1;
    for (QString &key : old) {
        if (key.isNull())
            continue;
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
        text += m_current.sliced(m_column);
        text += u'\n';
        nextLine();
    }
}

void TomlReader::skipArraySpace()
{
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
    if (++m_arrayDepth > maxArrayDepth) {
        TomlError tooDeep(TomlErrorKind::ArraysNestedTooDeep, m_line + 1);
        tooDeep.limit = maxArrayDepth;
        throw tooDeep;
    }
    ++m_column;
    QVariantList items;
    for (;;) {
        skipArraySpace();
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
    if (isDecimalInteger(digits) && decimalValue(digits, &number))
        return number;
    static constexpr std::pair<QLatin1String, int> prefixes[] = {
        {QLatin1String("0x"), 16}, {QLatin1String("0o"), 8}, {QLatin1String("0b"), 2}};
    for (const auto &[prefix, base] : prefixes) {
        if (!digits.startsWith(prefix))
            continue;
        const QStringView rest = digits.sliced(2);
        bool ok = false;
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
    if (digits == u"inf" || digits == u"+inf")
        return std::numeric_limits<float>::infinity();
    if (digits == u"-inf")
        return -std::numeric_limits<float>::infinity();
    if (digits == u"nan" || digits == u"+nan" || digits == u"-nan")
        return std::numeric_limits<float>::quiet_NaN();
    if (startsWithDateOrTime(token))
        return token.toString();
    fail(TomlErrorKind::UnknownValue, token.toString());
}

bool TomlDocument::parse(const QByteArray &bytes, QString *error)
{
    TomlError failure;
    const bool ok = parse(bytes, &failure);
    if (!ok && error)
        *error = failure.text();
    return ok;
}

bool TomlDocument::parse(const QByteArray &bytes, TomlError *error)
{
    entries.clear();
    tables.clear();
    m_tableSlots.clear();
    clearLines();
    newline = QStringLiteral("\n");

    // Marks repeated after the first are counted too: Qt's decoder would drop one silently and
    // the next save would lose it.
    QByteArrayView body(bytes);
    hasBom = body.startsWith(utf8Bom);
    repeatedBoms = 0;
    if (hasBom) {
        body = body.sliced(utf8Bom.size());
        for (; body.startsWith(utf8Bom); body = body.sliced(utf8Bom.size()))
            ++repeatedBoms;
    }
    // Positions are kept as int; no TOML file comes near this size.
    if (body.size() >= std::numeric_limits<qint32>::max())
        return failWith(error, TomlError(TomlErrorKind::TooLargeToIndex));
    // Stateless: a decoder that keeps state would hold a character cut off at the end as
    // pending instead of reporting it, and the next save would drop those bytes unnoticed.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    m_text = decoder.decode(body);
    if (decoder.hasError()) {
        m_text.clear();
        return failWith(error, TomlError(TomlErrorKind::NotUtf8));
    }

    // Lines are spans of the text, split at each LF; a CR right before the LF is no part of it.
    bool crlf = false;
    const QStringView text(m_text);
    m_lines.reserve(text.count(u'\n') + 1);
    qsizetype pairLines = 0;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf(u'\n', start);
        const bool lineEnd = end >= 0;
        if (!lineEnd)
            end = text.size();
        qsizetype length = end - start;
        if (lineEnd && length > 0 && text.at(end - 1) == u'\r') {
            --length;
            crlf = true;
        }
        m_lines.append(LineSpan{qint32(start), qint32(length)});
        if (mayHoldPair(text.sliced(start, length)))
            ++pairLines;
        start = end + 1;
    }
    if (crlf)
        newline = QStringLiteral("\r\n");

    // Room for the entries from the start: a list grown as it goes, then cut to its size, costs a
    // large file's parse as much again.
    QList<TomlEntry> newEntries;
    newEntries.reserve(pairLines);
    QList<TomlTable> newTables;
    try {
        // A carriage return that ends the text is no line end; written back it would become one.
        if (text.endsWith(u'\r'))
            throw TomlError(TomlErrorKind::CarriageReturnEndsFile, lineCount());
        TomlReader(*this).read(newEntries, newTables);
    } catch (TomlError &failure) {
        clearLines();
        return failWith(error, std::move(failure));
    }
    // The index is kept as long as the document: more than a little room left over (lines of a
    // long string that look like pairs) is given back.
    if (newEntries.capacity() - newEntries.size() > newEntries.size() / 32)
        newEntries.squeeze();
    newTables.squeeze();
    entries = std::move(newEntries);
    tables = std::move(newTables);
    indexTables();
    return true;
}

QStringView TomlDocument::line(int index) const
{
    const LineSpan span = m_lines.at(index);
    if (span.length < 0)
        return m_edited.at(span.start);
    return QStringView(m_text).sliced(span.start, span.length);
}

QStringList TomlDocument::lines() const
{
    QStringList all;
    all.reserve(m_lines.size());
    for (int i = 0; i < lineCount(); ++i)
        all.append(line(i).toString());
    return all;
}

QString TomlDocument::rawValue(const TomlEntry &entry) const
{
    if (entry.firstLine == entry.lastLine)
        return line(entry.firstLine)
            .sliced(entry.valueColumn, entry.valueEndColumn - entry.valueColumn)
            .toString();
    QString raw = line(entry.firstLine).sliced(entry.valueColumn).toString();
    for (int i = entry.firstLine + 1; i < entry.lastLine; ++i) {
        raw += u'\n';
        raw += line(i);
    }
    raw += u'\n';
    raw += line(entry.lastLine).left(entry.valueEndColumn);
    return raw;
}

void TomlDocument::clearLines()
{
    m_text.clear();
    m_lines.clear();
    m_edited.clear();
}

void TomlDocument::setLine(int index, const QString &text)
{
    LineSpan &span = m_lines[index];
    if (span.length < 0) {
        m_edited[span.start] = text;
        return;
    }
    span = LineSpan{qint32(m_edited.size()), -1};
    m_edited.append(text);
}

void TomlDocument::insertLines(int index, const QStringList &texts)
{
    QList<LineSpan> spans;
    for (const QString &text : texts) {
        spans.append(LineSpan{qint32(m_edited.size()), -1});
        m_edited.append(text);
    }
    m_lines.insert(index, spans.size(), LineSpan());
    std::copy(spans.cbegin(), spans.cend(), m_lines.begin() + index);
    shiftLinesFrom(index, int(texts.size()));
}

void TomlDocument::removeLines(int index, int count)
{
    m_lines.remove(index, count);
    shiftLinesFrom(index + count, -count);
}

// Entries and headers at or below the line index move by the given number of lines.
void TomlDocument::shiftLinesFrom(int index, int by)
{
    for (TomlEntry &entry : entries) {
        if (entry.firstLine >= index) {
            entry.firstLine += by;
            entry.lastLine += by;
        }
    }
    for (TomlTable &table : tables) {
        if (table.headerLine >= index)
            table.headerLine += by;
    }
}

bool TomlDocument::readPairLine(const QString &text, int lineIndex, const QString &table, TomlEntry *entry,
                                QString *error)
{
    TomlDocument single;
    single.m_edited.append(text);
    single.m_lines.append(LineSpan{0, -1});
    try {
        *entry = TomlReader(single).readPair(table);
    } catch (TomlError &failure) {
        failure.line += lineIndex;
        if (error)
            *error = failure.text();
        return false;
    }
    entry->firstLine = lineIndex;
    entry->lastLine = lineIndex;
    return true;
}

QStringList tomlKeyPieces(const QString &written)
{
    QStringList pieces;
    if (written.isEmpty())
        return pieces;
    TomlDocument single;
    single.m_edited.append(written);
    single.m_lines.append(TomlDocument::LineSpan{0, -1});
    try {
        TomlReader(single).parseKey(&pieces);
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

int TomlDocument::indexOf(const QString &table, const QString &key) const
{
    return indexOfWritten(tableText(table), keyText(key));
}

int TomlDocument::indexOf(const QStringList &tablePieces, const QStringList &keyPieces) const
{
    return indexOfWritten(tomlKeyText(tablePieces), tomlKeyText(keyPieces));
}

namespace {

size_t tableSlotHash(QStringView name)
{
    return qHash(name, size_t(0));
}

} // namespace

void TomlDocument::indexTables()
{
    // At most half full: a probe ends after a slot or two. A slot is an int, so the index adds
    // little to a file of many small tables (a hash of names took as much again as their entries'
    // keys).
    qsizetype size = 16;
    while (size < 2 * tables.size())
        size *= 2;
    m_tableSlots.fill(-1, size);
    for (int i = 0; i < tables.size(); ++i)
        placeTable(i);
}

void TomlDocument::indexTable(int index)
{
    if (2 * tables.size() > m_tableSlots.size())
        indexTables();
    else
        placeTable(index);
}

void TomlDocument::placeTable(int index)
{
    const size_t mask = size_t(m_tableSlots.size()) - 1;
    size_t slot = tableSlotHash(tables.at(index).name) & mask;
    while (m_tableSlots.at(slot) >= 0)
        slot = (slot + 1) & mask;
    m_tableSlots[slot] = index;
}

int TomlDocument::headerIndexOf(const QString &table) const
{
    if (m_tableSlots.isEmpty())
        return -1;
    const size_t mask = size_t(m_tableSlots.size()) - 1;
    for (size_t slot = tableSlotHash(table) & mask; m_tableSlots.at(slot) >= 0; slot = (slot + 1) & mask) {
        const int index = m_tableSlots.at(slot);
        if (tables.at(index).name == table)
            return index;
    }
    return -1;
}

TomlDocument::EntryRun TomlDocument::entriesOf(const QString &table) const
{
    // The root's pairs come before the first header, a header's right after it: entries are in
    // file order and each table has one header, so a table's entries are one run of the list.
    int begin = 0;
    if (!table.isEmpty()) {
        const int header = headerIndexOf(table);
        if (header < 0)
            return {};
        const int headerLine = tables.at(header).headerLine;
        begin =
            int(std::partition_point(entries.cbegin(), entries.cend(),
                                     [headerLine](const TomlEntry &e) { return e.firstLine < headerLine; }) -
                entries.cbegin());
    }
    int end = begin;
    while (end < entries.size() && entries.at(end).table == table)
        ++end;
    return {begin, end};
}

const TomlEntry *TomlDocument::firstRelated(const QString &name, bool sameOnly) const
{
    // Only the root's entries and those of a table that name continues can name it or lie below
    // it; each of those tables is one run of entries. A table is found at each "." of the name:
    // one inside a quoted piece cuts no table's name, so nothing is found there.
    const auto firstIn = [&](EntryRun run) -> const TomlEntry * {
        for (int i = run.begin; i < run.end; ++i) {
            const FullName relation = fullNameRelation(entries.at(i), name);
            if (relation == FullName::Same || (relation == FullName::Below && !sameOnly))
                return &entries.at(i);
        }
        return nullptr;
    };
    // The root's entries come first in the file.
    if (const TomlEntry *atRoot = firstIn(entriesOf(QString())))
        return atRoot;
    const TomlEntry *first = nullptr;
    for (qsizetype dot = name.indexOf(u'.'); dot > 0; dot = name.indexOf(u'.', dot + 1)) {
        const QString table = name.left(dot);
        if (headerIndexOf(table) < 0)
            continue;
        const TomlEntry *found = firstIn(entriesOf(table));
        if (found && (!first || found < first))
            first = found;
    }
    return first;
}

int TomlDocument::indexOfWritten(const QString &table, const QString &key) const
{
    // Only the table's own entries are looked at: an edit's cost follows its table, not the file.
    const EntryRun run = entriesOf(table);
    for (int i = run.begin; i < run.end; ++i) {
        if (entries.at(i).key == key)
            return i;
    }
    return -1;
}

bool TomlDocument::contains(const QString &table, const QString &key) const
{
    return indexOf(table, key) >= 0;
}

QVariant TomlDocument::value(const QString &table, const QString &key, const QVariant &defaultValue) const
{
    const int index = indexOf(table, key);
    return index >= 0 ? entries.at(index).value : defaultValue;
}

bool TomlDocument::setValue(const QString &table, const QString &key, const QVariant &value, QString *error)
{
    return setWrittenValue(tableText(table), keyText(key), value, error);
}

bool TomlDocument::setValue(const QStringList &tablePieces, const QStringList &keyPieces,
                            const QVariant &value, QString *error)
{
    return setWrittenValue(tomlKeyText(tablePieces), tomlKeyText(keyPieces), value, error);
}

bool TomlDocument::setWrittenValue(const QString &table, const QString &key, const QVariant &value,
                                   QString *error)
{
    const QString valueText = formatTomlValue(value);
    const QString pairText = key + QStringLiteral(" = ") + valueText;
    const int index = indexOfWritten(table, key);

    // Where the pair's line goes and what it reads; the lines around it are only moved.
    int pairLine = 0;
    QString newLine = pairText;
    QStringList inserted; // lines inserted at pairLine, the pair's line among them
    int removedBelow = 0; // lines of the old value below its key line
    bool newHeader = false;
    if (index >= 0) {
        const TomlEntry &entry = entries.at(index);
        pairLine = entry.firstLine;
        if (entry.firstLine == entry.lastLine) {
            newLine = line(pairLine).toString();
            newLine.replace(entry.valueColumn, entry.valueEndColumn - entry.valueColumn, valueText);
        } else {
            const QStringView keyLine = line(pairLine);
            qsizetype indent = 0;
            while (indent < keyLine.size() && (keyLine.at(indent) == u' ' || keyLine.at(indent) == u'\t'))
                ++indent;
            newLine = keyLine.left(indent).toString() + pairText;
            removedBelow = entry.lastLine - entry.firstLine;
        }
    } else if (table.isEmpty()) {
        const EntryRun root = entriesOf(table);
        const int lastRootLine = root.isEmpty() ? -1 : entries.at(root.end - 1).lastLine;
        inserted = {pairText};
        if (lastRootLine >= 0) {
            pairLine = lastRootLine + 1;
        } else if (!tables.isEmpty()) {
            pairLine = tables.constFirst().headerLine;
            for (const TomlTable &header : std::as_const(tables))
                pairLine = qMin(pairLine, header.headerLine);
            inserted.append(QString());
        } else if (lineCount() > 0 && line(lineCount() - 1).isEmpty()) {
            pairLine = lineCount() - 1;
        } else {
            pairLine = lineCount();
        }
    } else {
        const int header = headerIndexOf(table);
        if (header >= 0) {
            const EntryRun run = entriesOf(table);
            pairLine = (run.isEmpty() ? tables.at(header).headerLine : entries.at(run.end - 1).lastLine) + 1;
            inserted = {pairText};
        } else {
            // A header would define the table a second time, which TOML refuses: readers of the
            // whole language would then set the file aside.
            if (const TomlEntry *defining = firstRelated(table, false)) {
                if (error)
                    *error =
                        QStringLiteral("line %1: [%2] is set by \"%3\" there, without a header; a header "
                                       "would define it twice")
                            .arg(defining->firstLine + 1)
                            .arg(tomlKeyPieces(table).join(u'.'), tomlKeyPieces(defining->key).join(u'.'));
                return false;
            }
            newHeader = true;
            if (lineCount() > 0 && !isBlankLine(line(lineCount() - 1)))
                inserted.append(QString());
            inserted.append(u'[' + table + u']');
            pairLine = lineCount() + int(inserted.size());
            inserted.append(pairText);
        }
    }

    // Read before anything changes: a pair that does not read back leaves the document as it was.
    TomlEntry entry;
    if (!readPairLine(newLine, pairLine, table, &entry, error))
        return false;
    if (entry.key != key) {
        if (error)
            *error = QStringLiteral("line %1: the key reads back as \"%2\"").arg(pairLine + 1).arg(entry.key);
        return false;
    }

    if (index >= 0) {
        setLine(pairLine, newLine);
        if (removedBelow > 0)
            removeLines(pairLine + 1, removedBelow);
        entries[index] = std::move(entry);
        return true;
    }
    const int firstInserted = newHeader ? lineCount() : pairLine;
    insertLines(firstInserted, inserted);
    if (newHeader) {
        tables.append(TomlTable{table, pairLine - 1});
        indexTable(int(tables.size()) - 1);
    }
    // Entries stay in file order.
    const auto at = std::lower_bound(entries.begin(), entries.end(), pairLine,
                                     [](const TomlEntry &e, int line) { return e.firstLine < line; });
    entries.insert(at, std::move(entry));
    return true;
}

const TomlEntry *TomlDocument::entryDefiningTable(const QStringList &table) const
{
    // An entry's full name, as a dotted key from the root: the name itself (an inline table or
    // any other value there) or a name below it (a dotted key) defines the table, unless the
    // table lies above the entry's own header ([a.b] leaves [a] free to come later).
    return firstRelated(tomlKeyText(table), false);
}

const TomlEntry *TomlDocument::entryNamed(const QStringList &name) const
{
    return firstRelated(tomlKeyText(name), true);
}

bool TomlDocument::remove(const QString &table, const QString &key, QString *error)
{
    return removeWritten(tableText(table), keyText(key), error);
}

bool TomlDocument::remove(const QStringList &tablePieces, const QStringList &keyPieces, QString *error)
{
    return removeWritten(tomlKeyText(tablePieces), tomlKeyText(keyPieces), error);
}

bool TomlDocument::removeWritten(const QString &table, const QString &key, QString *error)
{
    const int index = indexOfWritten(table, key);
    if (index < 0) {
        if (error)
            error->clear();
        return false;
    }
    const TomlEntry entry = entries.takeAt(index);
    removeLines(entry.firstLine, entry.lastLine - entry.firstLine + 1);
    return true;
}

QByteArray TomlDocument::toByteArray() const
{
    QString text;
    qsizetype size = 0;
    for (int i = 0; i < lineCount(); ++i)
        size += line(i).size() + newline.size();
    text.reserve(size);
    for (int i = 0; i < lineCount(); ++i) {
        text += line(i);
        text += newline;
    }
    QByteArray bytes = text.toUtf8();
    if (hasBom)
        bytes.prepend(utf8Bom.repeated(1 + repeatedBoms));
    return bytes;
}

bool TomlDocument::reindex(QString *error)
{
    // Read into a copy: a failed read must not leave an empty document behind, which the next
    // save would write out as an empty file.
    TomlDocument reread;
    QString reason;
    if (!reread.parse(toByteArray(), &reason)) {
        if (error)
            *error = reason;
        return false;
    }
    m_text = std::move(reread.m_text);
    m_lines = std::move(reread.m_lines);
    m_edited.clear();
    entries = std::move(reread.entries);
    tables = std::move(reread.tables);
    m_tableSlots = std::move(reread.m_tableSlots);
    return true;
}

bool readTomlFile(const QString &path, TomlDocument &document, QString *error, TomlFileLimit limit)
{
    TomlError failure;
    const bool ok = readTomlFile(path, document, &failure, limit);
    if (!ok && error)
        *error = failure.text();
    return ok;
}

bool readTomlFile(const QString &path, TomlDocument &document, TomlError *error, TomlFileLimit limit)
{
    const auto unreadable = [](const OpenFailure &why) {
        TomlError failure(TomlErrorKind::Unreadable);
        failure.openFailure = why;
        return failure;
    };
    QFile file(path);
    OpenFailure openFailure;
    if (!openRegularFile(file, nullptr, &openFailure))
        return failWith(error, unreadable(openFailure));
    // One byte more than the limit tells a larger file apart, also one that grows while read.
    QByteArray bytes = file.read(qMin(file.size(), maxTomlFileSize) + 1);
    if (file.error() != QFileDevice::NoError)
        return failWith(error, unreadable({OpenFailure::Kind::ReadFailed, {}}));
    if (bytes.size() > maxTomlFileSize) {
        if (limit == TomlFileLimit::Refuse) {
            TomlError tooLarge(TomlErrorKind::LargerThanLimit);
            tooLarge.limit = maxTomlFileSize / (1024 * 1024);
            return failWith(error, tooLarge);
        }
        bytes.truncate(maxTomlFileSize);
        bytes = withoutCutCharacter(std::move(bytes));
    }
    return document.parse(bytes, error);
}

bool isBareKeyChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
}

bool isBareTomlKey(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!isBareKeyChar(c))
            return false;
    }
    return true;
}

QString tomlKeyText(const QStringList &pieces)
{
    QStringList written;
    written.reserve(pieces.size());
    for (const QString &piece : pieces)
        written.append(keyText(piece));
    return written.join(u'.');
}

QString formatTomlValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::ULongLong:
        // Through toLongLong a value above the signed range would come out negative.
        return QString::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        QString text = QString::number(value.toDouble(), 'g', 15);
        if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(QLatin1String("inf")) &&
            !text.contains(QLatin1String("nan")))
            text += QLatin1String(".0");
        return text;
    }
    case QMetaType::QVariantList: {
        QStringList items;
        for (const QVariant &item : value.toList())
            items.append(formatTomlValue(item));
        return u'[' + items.join(QLatin1String(", ")) + u']';
    }
    case QMetaType::QStringList: {
        QStringList items;
        for (const QString &item : value.toStringList())
            items.append(quoteTomlString(item));
        return u'[' + items.join(QLatin1String(", ")) + u']';
    }
    default:
        return quoteTomlString(value.toString());
    }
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
