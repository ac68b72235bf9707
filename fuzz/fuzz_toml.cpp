// The TOML document from any bytes: no crash, no undefined behaviour, no unbounded recursion,
// and the promises the settings rely on: what reads writes back as text that reads the same,
// and an edit leaves a document whose index is the one a fresh read of its text gives.

#include "game/tomldocument.h"

#include <cstdint>
#include <cstdlib>

using namespace Launcher;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Same keys, tables, positions and written values (NaN never equals itself, so values are
// compared as the text the formatter makes of them).
void checkSameIndex(const TomlDocument &a, const TomlDocument &b)
{
    check(a.lineCount() == b.lineCount());
    check(a.entries.size() == b.entries.size());
    check(a.tables.size() == b.tables.size());
    for (qsizetype i = 0; i < a.entries.size(); ++i) {
        const TomlEntry &x = a.entries.at(i);
        const TomlEntry &y = b.entries.at(i);
        check(x.table == y.table && x.key == y.key);
        check(x.tablePieces() == y.tablePieces() && x.keyPieces() == y.keyPieces());
        check(x.firstLine == y.firstLine && x.lastLine == y.lastLine && x.valueColumn == y.valueColumn);
        check(a.rawValue(x) == b.rawValue(y));
        check(x.value.typeId() == y.value.typeId());
        check(formatTomlValue(x.value) == formatTomlValue(y.value));
    }
    for (qsizetype i = 0; i < a.tables.size(); ++i)
        check(a.tables.at(i).name == b.tables.at(i).name &&
              a.tables.at(i).pieces() == b.tables.at(i).pieces() &&
              a.tables.at(i).headerLine == b.tables.at(i).headerLine);
}

void checkRereads(const TomlDocument &doc)
{
    TomlDocument again;
    QString error;
    check(again.parse(doc.toByteArray(), &error));
    checkSameIndex(doc, again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    TomlDocument doc;
    QString error;
    if (!doc.parse(bytes, &error)) {
        check(error.startsWith(QLatin1String("line ")) ||
              error == QLatin1String("the file is not UTF-8 text"));
        check(doc.lineCount() == 0 && doc.entries.isEmpty() && doc.tables.isEmpty());
        return 0;
    }
    checkRereads(doc);

    // Edits chosen by the input itself: change, remove and add entries.
    if (!doc.entries.isEmpty()) {
        const TomlEntry first = doc.entries.constFirst();
        check(doc.setValue(first.tablePieces(), first.keyPieces(), QVariantList{1, QStringLiteral("a\nb")},
                           &error));
        checkRereads(doc);
        const TomlEntry last = doc.entries.constLast();
        check(doc.remove(last.tablePieces(), last.keyPieces(), &error));
        checkRereads(doc);
    }
    const QStringList table =
        doc.tables.isEmpty() ? QStringList{QStringLiteral("new table")} : doc.tables.constLast().pieces();
    check(doc.setValue(table, QStringList{QStringLiteral("added.key")}, 2.5, &error));
    checkRereads(doc);
    check(doc.setValue(QString(), QStringLiteral("root"), true, &error));
    checkRereads(doc);
    return 0;
}
