#include "game/tomldocument.h"

#include "game/openfile.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <limits>
#include <utility>

namespace Launcher {

namespace {

const QByteArray utf8Bom("\xEF\xBB\xBF");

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

// A table of one piece as TOML writes it; "" stays the root table.
QString tableText(const QString &table)
{
    return table.isEmpty() ? QString() : tomlPieceText(table);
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
        TomlReader(lineCount(), [this](int index) { return line(index); }).read(newEntries, newTables);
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
    try {
        *entry = TomlReader::ofLine(text).readPair(table);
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

int TomlDocument::indexOf(const QString &table, const QString &key) const
{
    return indexOfWritten(tableText(table), tomlPieceText(key));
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
    return setWrittenValue(tableText(table), tomlPieceText(key), value, error);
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
    return removeWritten(tableText(table), tomlPieceText(key), error);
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

} // namespace Launcher
