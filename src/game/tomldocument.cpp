#include "game/tomldocument.h"

#include "game/fileutils.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <limits>
#include <utility>

namespace Launcher {

namespace {

const QByteArray utf8Bom("\xEF\xBB\xBF");

// Arrays are read recursively; no real file comes near this depth, and a file built to go
// deeper would otherwise exhaust the stack (about 4,000 levels on a 1 MiB main thread).
constexpr int maxArrayDepth = 100;

// The patterns are compiled on first use (thread-safe static initialisation) and only read
// afterwards. [0-9] rather than \\d: Qt's \\d also matches digits of other scripts.
QRegularExpression compiled(const QString &pattern)
{
    QRegularExpression expression(pattern);
    expression.optimize();
    return expression;
}

const QRegularExpression &decimalIntegerPattern()
{
    static const QRegularExpression re = compiled(QStringLiteral("^[+-]?(0|[1-9][0-9]*)$"));
    return re;
}

const QRegularExpression &decimalFloatPattern()
{
    static const QRegularExpression re =
        compiled(QStringLiteral("^[+-]?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][+-]?[0-9]+)?$"));
    return re;
}

const QRegularExpression &datePattern()
{
    static const QRegularExpression re = compiled(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    return re;
}

const QRegularExpression &dateOrTimePrefixPattern()
{
    static const QRegularExpression re =
        compiled(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}|^[0-9]{2}:[0-9]{2}"));
    return re;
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

bool isBlankLine(const QString &line)
{
    return line.trimmed().isEmpty();
}

QString keyText(const QString &key)
{
    return isBareTomlKey(key) ? key : quoteTomlString(key);
}

// Internal to the reader: thrown at the fault and caught in parse(), never beyond it.
struct ParseError
{
    int line = 0; // 1-based
    QString message;
};

// The reader's cursor over a document's lines; every read moves it past what it read.
class TomlReader
{
public:
    explicit TomlReader(const QStringList &lines)
        : m_lines(lines)
    {
    }

    void read(QList<TomlEntry> &entries, QList<TomlTable> &tables);

private:
    bool atEnd() const { return m_line >= m_lines.size(); }
    const QString &currentLine() const { return m_lines.at(m_line); }
    // By position: a NUL character inside a line is text, not the line's end.
    bool atLineEnd() const { return atEnd() || m_column >= currentLine().size(); }
    QChar peek(int offset = 0) const;
    void skipBlanks();
    bool lookingAt(QLatin1String text) const;
    void expectLineEnd();
    void nextLine();
    [[noreturn]] void fail(const QString &message) const;

    void parseTableHeader(QList<TomlTable> &tables);
    void parsePair(QList<TomlEntry> &entries);
    QString rawTextSince(int startLine, int startColumn) const;

    QString parseKey();
    QString parseSimpleKey();
    QVariant parseValue();
    QString parseBasicString();
    QString parseLiteralString();
    QString parseMultilineString(QLatin1String delimiter);
    QVariantList parseArray();
    QString parseInlineTable();
    QVariant parseScalar();
    void skipArraySpace();

    const QStringList &m_lines;
    int m_line = 0;
    int m_column = 0;
    int m_arrayDepth = 0;
    QString m_table;
    QSet<QString> m_tableNames;
    // Duplicate keys are found through a hash so that reading stays linear in the file's size.
    QSet<std::pair<QString, QString>> m_keys;
};

QChar TomlReader::peek(int offset) const
{
    if (atEnd())
        return QChar();
    const QString &line = currentLine();
    const int at = m_column + offset;
    return at >= 0 && at < line.size() ? line.at(at) : QChar();
}

void TomlReader::skipBlanks()
{
    while (peek() == u' ' || peek() == u'\t')
        ++m_column;
}

bool TomlReader::lookingAt(QLatin1String text) const
{
    return !atEnd() && QStringView(currentLine()).mid(m_column).startsWith(text);
}

void TomlReader::expectLineEnd()
{
    skipBlanks();
    if (!atLineEnd() && peek() != u'#')
        fail(QStringLiteral("unexpected text after the value"));
}

void TomlReader::nextLine()
{
    ++m_line;
    m_column = 0;
}

void TomlReader::fail(const QString &message) const
{
    throw ParseError{m_line + 1, message};
}

void TomlReader::read(QList<TomlEntry> &entries, QList<TomlTable> &tables)
{
    while (!atEnd()) {
        skipBlanks();
        if (atLineEnd() || peek() == u'#') {
            nextLine();
            continue;
        }
        if (peek() == u'[')
            parseTableHeader(tables);
        else
            parsePair(entries);
        nextLine();
    }
}

void TomlReader::parseTableHeader(QList<TomlTable> &tables)
{
    if (peek(1) == u'[')
        fail(QStringLiteral("arrays of tables are not supported"));
    ++m_column;
    skipBlanks();
    m_table = parseKey();
    skipBlanks();
    if (peek() != u']')
        fail(QStringLiteral("']' expected"));
    ++m_column;
    expectLineEnd();
    if (m_tableNames.contains(m_table))
        fail(QStringLiteral("table [%1] defined twice").arg(m_table));
    m_tableNames.insert(m_table);
    tables.append(TomlTable{m_table, m_line});
}

void TomlReader::parsePair(QList<TomlEntry> &entries)
{
    TomlEntry entry;
    entry.table = m_table;
    entry.firstLine = m_line;
    entry.key = parseKey();
    skipBlanks();
    if (peek() != u'=')
        fail(QStringLiteral("'=' expected after \"%1\"").arg(entry.key));
    ++m_column;
    skipBlanks();
    entry.valueColumn = m_column;
    entry.value = parseValue();
    entry.lastLine = m_line;
    entry.rawValue = rawTextSince(entry.firstLine, entry.valueColumn);
    expectLineEnd();
    const std::pair<QString, QString> id(entry.table, entry.key);
    if (m_keys.contains(id))
        fail(QStringLiteral("key \"%1\" defined twice in [%2]").arg(entry.key, entry.table));
    m_keys.insert(id);
    entries.append(std::move(entry));
}

QString TomlReader::rawTextSince(int startLine, int startColumn) const
{
    if (m_line == startLine)
        return m_lines.at(startLine).mid(startColumn, m_column - startColumn);
    QString raw = m_lines.at(startLine).mid(startColumn);
    for (int i = startLine + 1; i < m_line; ++i)
        raw += u'\n' + m_lines.at(i);
    raw += u'\n' + m_lines.at(m_line).left(m_column);
    return raw;
}

QString TomlReader::parseKey()
{
    QString key = parseSimpleKey();
    for (;;) {
        skipBlanks();
        if (peek() != u'.')
            return key;
        ++m_column;
        skipBlanks();
        key += u'.' + parseSimpleKey();
    }
}

QString TomlReader::parseSimpleKey()
{
    if (peek() == u'"')
        return parseBasicString();
    if (peek() == u'\'')
        return parseLiteralString();
    const int start = m_column;
    while (!atLineEnd() && isBareKeyChar(peek()))
        ++m_column;
    if (m_column == start)
        fail(QStringLiteral("a key expected"));
    return currentLine().mid(start, m_column - start);
}

QVariant TomlReader::parseValue()
{
    if (lookingAt(QLatin1String("\"\"\"")))
        return parseMultilineString(QLatin1String("\"\"\""));
    if (lookingAt(QLatin1String("'''")))
        return parseMultilineString(QLatin1String("'''"));
    const QChar c = peek();
    if (c == u'"')
        return parseBasicString();
    if (c == u'\'')
        return parseLiteralString();
    if (c == u'[')
        return parseArray();
    if (c == u'{')
        return parseInlineTable();
    return parseScalar();
}

QString TomlReader::parseBasicString()
{
    ++m_column;
    QString text;
    for (;;) {
        const QChar c = peek();
        if (atLineEnd())
            fail(QStringLiteral("unterminated string"));
        ++m_column;
        if (c == u'"')
            return text;
        if (c != u'\\') {
            text += c;
            continue;
        }
        const QChar escape = peek();
        if (m_column < currentLine().size())
            ++m_column;
        switch (escape.unicode()) {
        case u'"':
            text += u'"';
            break;
        case u'\\':
            text += u'\\';
            break;
        case u'b':
            text += QChar(0x08);
            break;
        case u'e':
            text += QChar(0x1B);
            break;
        case u'f':
            text += QChar(0x0C);
            break;
        case u'n':
            text += QChar(0x0A);
            break;
        case u'r':
            text += QChar(0x0D);
            break;
        case u't':
            text += QChar(0x09);
            break;
        case u'u':
        case u'U': {
            const int digits = escape == u'u' ? 4 : 8;
            const QStringView hex = QStringView(currentLine()).mid(m_column, digits);
            if (hex.size() < digits || !hasOnlyDigitsOfBase(hex, 16))
                fail(QStringLiteral("bad \\u escape"));
            const char32_t codePoint = hex.toUInt(nullptr, 16);
            // Beyond the last code point QString::fromUcs4 yields unrelated characters, and a
            // surrogate is no character at all: it would be written back as "?".
            if (codePoint > QChar::LastValidCodePoint || QChar::isSurrogate(codePoint))
                fail(QStringLiteral("bad \\u escape"));
            text += QString::fromUcs4(&codePoint, 1);
            m_column += digits;
            break;
        }
        default:
            fail(QStringLiteral("bad escape \\%1").arg(escape));
        }
    }
}

QString TomlReader::parseLiteralString()
{
    ++m_column;
    const int close = currentLine().indexOf(u'\'', m_column);
    if (close < 0)
        fail(QStringLiteral("unterminated literal string"));
    const QString text = currentLine().mid(m_column, close - m_column);
    m_column = close + 1;
    return text;
}

QString TomlReader::parseMultilineString(QLatin1String delimiter)
{
    m_column += int(delimiter.size());
    if (m_column >= currentLine().size())
        nextLine();
    QString text;
    for (;;) {
        if (atEnd())
            fail(QStringLiteral("unterminated multi-line string"));
        const QString &line = currentLine();
        const int close = int(line.indexOf(delimiter, m_column));
        if (close >= 0) {
            text += QStringView(line).mid(m_column, close - m_column);
            m_column = close + int(delimiter.size());
            return text;
        }
        text += QStringView(line).mid(m_column);
        text += u'\n';
        nextLine();
    }
}

void TomlReader::skipArraySpace()
{
    for (;;) {
        if (atEnd())
            fail(QStringLiteral("unterminated array"));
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
    if (++m_arrayDepth > maxArrayDepth)
        fail(QStringLiteral("arrays nested deeper than %1 levels").arg(maxArrayDepth));
    ++m_column;
    QVariantList items;
    for (;;) {
        skipArraySpace();
        if (peek() == u']') {
            ++m_column;
            --m_arrayDepth;
            return items;
        }
        items.append(parseValue());
        skipArraySpace();
        if (peek() == u',') {
            ++m_column;
            continue;
        }
        if (peek() != u']')
            fail(QStringLiteral("',' or ']' expected in an array"));
        ++m_column;
        --m_arrayDepth;
        return items;
    }
}

QString TomlReader::parseInlineTable()
{
    const QString &line = currentLine();
    const int start = m_column;
    int depth = 0;
    for (int i = start; i < line.size(); ++i) {
        if (line.at(i) == u'{') {
            ++depth;
        } else if (line.at(i) == u'}' && --depth == 0) {
            m_column = i + 1;
            return line.mid(start, m_column - start);
        }
    }
    fail(QStringLiteral("unterminated inline table"));
}

QVariant TomlReader::parseScalar()
{
    const auto endsToken = [this](QChar c) {
        return atLineEnd() || c == u' ' || c == u'\t' || c == u'#' || c == u',' || c == u']' || c == u'}';
    };
    const int start = m_column;
    while (!endsToken(peek()))
        ++m_column;
    QString token = currentLine().mid(start, m_column - start);

    // A date, a space and a time are one token.
    if (datePattern().match(token).hasMatch() && peek() == u' ' && peek(1).isDigit()) {
        ++m_column;
        while (!atLineEnd() && !peek().isSpace() && peek() != u'#' && peek() != u',' && peek() != u']')
            ++m_column;
        token = currentLine().mid(start, m_column - start);
    }

    if (token.isEmpty())
        fail(QStringLiteral("a value expected"));
    if (token == u"true")
        return true;
    if (token == u"false")
        return false;

    const QString digits = QString(token).remove(u'_');
    bool ok = false;
    if (decimalIntegerPattern().match(digits).hasMatch()) {
        const qlonglong number = digits.toLongLong(&ok, 10);
        if (ok)
            return number;
    }
    static constexpr std::pair<QLatin1String, int> prefixes[] = {
        {QLatin1String("0x"), 16}, {QLatin1String("0o"), 8}, {QLatin1String("0b"), 2}};
    for (const auto &[prefix, base] : prefixes) {
        if (!digits.startsWith(prefix))
            continue;
        const QStringView rest = QStringView(digits).mid(2);
        if (hasOnlyDigitsOfBase(rest, base)) {
            const qlonglong number = rest.toLongLong(&ok, base);
            if (ok)
                return number;
        }
    }
    if (decimalFloatPattern().match(digits).hasMatch()) {
        const double number = digits.toDouble(&ok);
        if (ok)
            return number;
    }
    if (digits == u"inf" || digits == u"+inf")
        return std::numeric_limits<float>::infinity();
    if (digits == u"-inf")
        return -std::numeric_limits<float>::infinity();
    if (digits == u"nan" || digits == u"+nan" || digits == u"-nan")
        return std::numeric_limits<float>::quiet_NaN();
    if (dateOrTimePrefixPattern().match(token).hasMatch())
        return token;
    fail(QStringLiteral("unknown value \"%1\"").arg(token));
}

} // namespace

bool TomlDocument::parse(const QByteArray &bytes, QString *error)
{
    lines.clear();
    entries.clear();
    tables.clear();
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
    // Stateless: a decoder that keeps state would hold a character cut off at the end as
    // pending instead of reporting it, and the next save would drop those bytes unnoticed.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(body);
    if (decoder.hasError()) {
        if (error)
            *error = QStringLiteral("the file is not UTF-8 text");
        return false;
    }
    newline = text.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");

    // A carriage return that ends the text is no line end; written back it would become one.
    const bool endsInLoneCr = text.endsWith(u'\r');
    QStringList pieces = text.split(u'\n');
    for (QString &piece : pieces) {
        if (piece.endsWith(u'\r'))
            piece.chop(1);
    }
    if (!pieces.isEmpty() && pieces.constLast().isEmpty())
        pieces.removeLast();

    QList<TomlEntry> newEntries;
    QList<TomlTable> newTables;
    try {
        if (endsInLoneCr)
            throw ParseError{int(pieces.size()),
                             QStringLiteral("a carriage return without a line feed ends the file")};
        TomlReader(pieces).read(newEntries, newTables);
    } catch (const ParseError &failure) {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(failure.line).arg(failure.message);
        return false;
    }
    lines = std::move(pieces);
    entries = std::move(newEntries);
    tables = std::move(newTables);
    return true;
}

int TomlDocument::indexOf(const QString &table, const QString &key) const
{
    for (int i = 0; i < entries.size(); ++i) {
        const TomlEntry &entry = entries.at(i);
        if (entry.table == table && entry.key == key)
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
    const QStringList previousLines = lines;
    const QString valueText = formatTomlValue(value);
    const QString pairText = keyText(key) + QStringLiteral(" = ") + valueText;
    const int index = indexOf(table, key);

    if (index >= 0) {
        const TomlEntry &entry = entries.at(index);
        if (entry.firstLine == entry.lastLine) {
            lines[entry.firstLine].replace(entry.valueColumn, entry.rawValue.size(), valueText);
        } else {
            const QString &keyLine = lines.at(entry.firstLine);
            qsizetype indent = 0;
            while (indent < keyLine.size() && (keyLine.at(indent) == u' ' || keyLine.at(indent) == u'\t'))
                ++indent;
            const QString newLine = keyLine.left(indent) + pairText;
            lines.remove(entry.firstLine + 1, entry.lastLine - entry.firstLine);
            lines[entry.firstLine] = newLine;
        }
    } else if (table.isEmpty()) {
        int lastRootLine = -1;
        for (const TomlEntry &entry : std::as_const(entries)) {
            if (entry.table.isEmpty())
                lastRootLine = entry.lastLine;
        }
        if (lastRootLine >= 0) {
            lines.insert(lastRootLine + 1, pairText);
        } else if (!tables.isEmpty()) {
            int firstHeader = tables.constFirst().headerLine;
            for (const TomlTable &header : std::as_const(tables))
                firstHeader = qMin(firstHeader, header.headerLine);
            lines.insert(firstHeader, QString());
            lines.insert(firstHeader, pairText);
        } else if (!lines.isEmpty() && lines.constLast().isEmpty()) {
            lines.insert(lines.size() - 1, pairText);
        } else {
            lines.append(pairText);
        }
    } else {
        int headerLine = -1;
        for (const TomlTable &header : std::as_const(tables)) {
            if (header.name == table)
                headerLine = header.headerLine;
        }
        if (headerLine >= 0) {
            int lastLine = headerLine;
            for (const TomlEntry &entry : std::as_const(entries)) {
                if (entry.table == table)
                    lastLine = qMax(lastLine, entry.lastLine);
            }
            lines.insert(lastLine + 1, pairText);
        } else {
            if (!lines.isEmpty() && !isBlankLine(lines.constLast()))
                lines.append(QString());
            lines.append(u'[' + keyText(table) + u']');
            lines.append(pairText);
        }
    }

    if (reindex(error))
        return true;
    lines = previousLines;
    return false;
}

bool TomlDocument::remove(const QString &table, const QString &key, QString *error)
{
    const int index = indexOf(table, key);
    if (index < 0) {
        if (error)
            error->clear();
        return false;
    }
    const QStringList previousLines = lines;
    const TomlEntry &entry = entries.at(index);
    lines.remove(entry.firstLine, entry.lastLine - entry.firstLine + 1);
    if (reindex(error))
        return true;
    lines = previousLines;
    return false;
}

QByteArray TomlDocument::toByteArray() const
{
    QString text = lines.join(newline);
    if (!lines.isEmpty())
        text += newline;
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
    lines = std::move(reread.lines);
    entries = std::move(reread.entries);
    tables = std::move(reread.tables);
    return true;
}

bool readTomlFile(const QString &path, TomlDocument &document, QString *error, TomlFileLimit limit)
{
    const auto failWith = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    QFile file(path);
    QString reason;
    if (!openRegularFile(file, &reason))
        return failWith(reason);
    // One byte more than the limit tells a larger file apart, also one that grows while read.
    QByteArray bytes = file.read(qMin(file.size(), maxTomlFileSize) + 1);
    if (file.error() != QFileDevice::NoError)
        return failWith(file.errorString());
    if (bytes.size() > maxTomlFileSize) {
        if (limit == TomlFileLimit::Refuse)
            return failWith(
                QStringLiteral("the file is larger than %1 MiB").arg(maxTomlFileSize / (1024 * 1024)));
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
