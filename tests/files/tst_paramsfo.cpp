/*
 * Checks how param.sfo bytes become named values, and which damage refuses the whole file and
 * which costs a single entry. The builder makes a sound file, the offset helpers overwrite chosen
 * header or index fields in it, and the parser's result is compared with an exact error or an
 * exact map. Header faults must leave nothing behind, while a bad entry is dropped and its
 * neighbours survive. Further tests bound the memory held for overlapping entries, pin the text
 * decoding, and read real files from a temporary directory. The helpers' offsets have to stay in
 * step with the layout the builder writes.
 */
#include "game/paramsfo.h"

#include "sfobuilder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace Launcher;
using TestSupport::buildParamSfo;

namespace {

// Compared character for character with the parser's error, so a change of wording there must be
// made here too. The doubled backslash puts a visible backslash and zero into the message, not a
// NUL.
const QString notSfo = QStringLiteral("not a param.sfo (no \\0PSF header)");
const QString damaged = QStringLiteral("damaged param.sfo header");

// Layout of the builder's output, used to damage it on purpose.
constexpr int keyTableAt = 8;
constexpr int dataTableAt = 12;
constexpr int countAt = 16;
// The index follows the 20-byte header with 16 bytes per entry, so entry 2 starts at 20 + 16 * 2 =
// 52 and its length field is at 56.
int entryAt(int i)
{
    return 20 + 16 * i;
}
int keyOffsetAt(int i)
{
    return entryAt(i);
}
int formatAt(int i)
{
    return entryAt(i) + 2;
}
int lengthAt(int i)
{
    return entryAt(i) + 4;
}
int dataOffsetAt(int i)
{
    return entryAt(i) + 12;
}

// Writes four bytes in little-endian order whatever the host uses. There is no bounds check: at +
// 4 must not exceed the size of the array.
void set32(QByteArray &bytes, int at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

void set16(QByteArray &bytes, int at, quint16 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

quint16 get16(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 get32(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// Data offsets in the index count from the start of the data table, so the two are added to get a
// position in the file.
int dataAt(const QByteArray &bytes, int entry)
{
    return int(get32(bytes, dataTableAt) + get32(bytes, dataOffsetAt(entry)));
}

// Three text fields; "ABC\0" needs no padding, so the last field's data ends exactly at the end.
QByteArray sample()
{
    return buildParamSfo({{QStringLiteral("TITLE_ID"), QStringLiteral("CUSA00001")},
                          {QStringLiteral("APP_VER"), QStringLiteral("01.00")},
                          {QStringLiteral("LAST"), QStringLiteral("ABC")}});
}

// Has to list the same fields as sample(); the damage rows remove from this map just the entry
// they break.
QVariantMap sampleValues()
{
    return {{QStringLiteral("TITLE_ID"), QStringLiteral("CUSA00001")},
            {QStringLiteral("APP_VER"), QStringLiteral("01.00")},
            {QStringLiteral("LAST"), QStringLiteral("ABC")}};
}

// Gives distinct keys K0 to K(count - 1), each with its own number as an integer value, so no
// entry is lost as a duplicate.
QByteArray manyFields(int count)
{
    QList<TestSupport::SfoField> fields;
    for (int i = 0; i < count; ++i)
        fields.append({QStringLiteral("K%1").arg(i), i});
    return buildParamSfo(fields);
}

} // namespace

class TestParamSfo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusesDamagedHeader_data();
    void refusesDamagedHeader();
    void readsEntries_data();
    void readsEntries();
    void acceptsTheLargestIndex();
    void costIsBoundedByTheFile_data();
    void costIsBoundedByTheFile();
    void decodesText_data();
    void decodesText();
    void valueGivesText();
    void readsFiles();
};

void TestParamSfo::refusesDamagedHeader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");

    QTest::newRow("empty") << QByteArray() << notSfo;
    // One byte short of the header: the magic is still there, but the length alone must refuse the
    // file.
    QTest::newRow("19 bytes") << sample().left(19) << notSfo;
    QByteArray noMagic = buildParamSfo({});
    noMagic[1] = 'X';
    QTest::newRow("20 bytes, no magic") << noMagic << notSfo;

    // One more than the 4096 entries that acceptsTheLargestIndex reads. The file is otherwise
    // sound, so the count is the only reason to refuse it.
    QByteArray tooMany = manyFields(4097);
    QTest::newRow("4097 entries") << tooMany << damaged;

    QByteArray indexPastEnd = buildParamSfo({});
    // Claims one entry in a file that holds none, so the index would have to end at byte 36, past
    // the end.
    set32(indexPastEnd, countAt, 1);
    QTest::newRow("index past the end") << indexPastEnd << damaged;

    QByteArray hugeCount = sample();
    // In 32 bits 20 + 16 * 0xFFFFFFFF wraps to 4, which would look like an index that fits the
    // file.
    set32(hugeCount, countAt, 0xFFFFFFFFu);
    QTest::newRow("count near 2^32") << hugeCount << damaged;

    QByteArray keyTablePastEnd = sample();
    // An offset equal to the size is still accepted (see readsEntries_data), so size + 1 is the
    // first value to be refused.
    set32(keyTablePastEnd, keyTableAt, quint32(keyTablePastEnd.size() + 1));
    QTest::newRow("key table one past the end") << keyTablePastEnd << damaged;

    QByteArray dataTablePastEnd = sample();
    set32(dataTablePastEnd, dataTableAt, quint32(dataTablePastEnd.size() + 1));
    QTest::newRow("data table one past the end") << dataTablePastEnd << damaged;

    QByteArray dataTableFar = sample();
    set32(dataTableFar, dataTableAt, 0xFFFFFFF0u);
    QTest::newRow("data table near 2^32") << dataTableFar << damaged;
}

void TestParamSfo::refusesDamagedHeader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);

    const ParamSfo sfo = parseParamSfo(bytes);
    QVERIFY(!sfo.ok);
    QCOMPARE(sfo.error, error);
    // A refused file must not hand out entries along with the error, and its title ID is empty.
    QVERIFY(sfo.values.isEmpty());
    QCOMPARE(sfo.titleId(), QString());
}

void TestParamSfo::readsEntries_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QVariantMap>("values");

    QTest::newRow("sound file") << sample() << sampleValues();
    QTest::newRow("no entries") << buildParamSfo({}) << QVariantMap();

    QByteArray lastPastEnd = sample();
    // The last field's data ends with the file, so one more byte of length already reaches
    // outside. Only this entry is dropped and the result stays ok.
    set32(lastPastEnd, lengthAt(2), get32(lastPastEnd, lengthAt(2)) + 1);
    QVariantMap withoutLast = sampleValues();
    withoutLast.remove(QStringLiteral("LAST"));
    QTest::newRow("data one byte past the end is skipped") << lastPastEnd << withoutLast;

    // Without 64-bit sums this offset would wrap around to a position inside the file.
    QByteArray wrappingOffset = sample();
    set32(wrappingOffset, dataOffsetAt(0), 0xFFFFFFFFu);
    QVariantMap withoutTitle = sampleValues();
    withoutTitle.remove(QStringLiteral("TITLE_ID"));
    QTest::newRow("data offset that wraps in 32 bits") << wrappingOffset << withoutTitle;

    QByteArray keyPastEnd = sample();
    // Key offsets count from the key table, so size minus table start puts the key exactly at the
    // end of the file, where there is no byte left to read.
    set16(keyPastEnd, keyOffsetAt(1), quint16(keyPastEnd.size() - get32(keyPastEnd, keyTableAt)));
    withoutTitle = sampleValues();
    withoutTitle.remove(QStringLiteral("APP_VER"));
    QTest::newRow("key at the end of the file is skipped") << keyPastEnd << withoutTitle;

    QByteArray tablesAtEnd = sample();
    // Both offsets pass the header check, but then each key would start at or past the end. The
    // file reads as ok with no values.
    set32(tablesAtEnd, keyTableAt, quint32(tablesAtEnd.size()));
    set32(tablesAtEnd, dataTableAt, quint32(tablesAtEnd.size()));
    QTest::newRow("table offsets equal to the size") << tablesAtEnd << QVariantMap();

    // A key with no NUL before the end of the file runs to the end.
    QByteArray openKey = sample();
    const int keyAt = openKey.size();
    openKey.append("TAIL");
    // Only the key of entry 2 moves to the appended bytes; its data stays, so "ABC" turns up under
    // TAIL and LAST disappears.
    set16(openKey, keyOffsetAt(2), quint16(keyAt - int(get32(openKey, keyTableAt))));
    QVariantMap tail = sampleValues();
    tail.remove(QStringLiteral("LAST"));
    tail.insert(QStringLiteral("TAIL"), QStringLiteral("ABC"));
    QTest::newRow("key without NUL at the end") << openKey << tail;

    QByteArray duplicate = buildParamSfo({{QStringLiteral("TITLE_ID"), QStringLiteral("FIRST0001")},
                                          {QStringLiteral("TITLE_ID"), QStringLiteral("LATER0002")}});
    QTest::newRow("later duplicate wins")
        << duplicate << QVariantMap{{QStringLiteral("TITLE_ID"), QStringLiteral("LATER0002")}};

    // FOUR keeps its four bytes and reads as the unsigned number 1. TWO is cut to two bytes and
    // OTHER gets another format, so both come out as hex text in file order: 0x04030201 is stored
    // as 01 02 03 04 and gives "01020304".
    QByteArray numbers = buildParamSfo(
        {{QStringLiteral("FOUR"), 1}, {QStringLiteral("TWO"), 1}, {QStringLiteral("OTHER"), 0x04030201}});
    set32(numbers, lengthAt(1), 2);
    set16(numbers, formatAt(2), 0x0004);
    // Entries of a sound file never share bytes: of two that do, the later one is kept.
    QByteArray sharedData = sample();
    // TITLE_ID now points at the data of APP_VER, so the earlier of the two is lost although its
    // key is intact.
    set32(sharedData, dataOffsetAt(0), get32(sharedData, dataOffsetAt(1)));
    QTest::newRow("data shared with a later entry")
        << sharedData
        << QVariantMap{{QStringLiteral("APP_VER"), QStringLiteral("01.00")},
                       {QStringLiteral("LAST"), QStringLiteral("ABC")}};
    QByteArray sharedKey = sample();
    // One byte into "APP_VER" the key would read "PP_VER"; that entry must not appear under the
    // shortened name.
    set16(sharedKey, keyOffsetAt(0), quint16(get16(sharedKey, keyOffsetAt(1)) + 1));
    QTest::newRow("key inside a later entry's key")
        << sharedKey
        << QVariantMap{{QStringLiteral("APP_VER"), QStringLiteral("01.00")},
                       {QStringLiteral("LAST"), QStringLiteral("ABC")}};
    QByteArray sameKey = sample();
    // Entry 2 borrows the key of entry 0, so TITLE_ID ends up with the value "ABC" and the name
    // LAST is gone.
    set16(sameKey, keyOffsetAt(2), get16(sameKey, keyOffsetAt(0)));
    QTest::newRow("two entries at one key")
        << sameKey
        << QVariantMap{{QStringLiteral("TITLE_ID"), QStringLiteral("ABC")},
                       {QStringLiteral("APP_VER"), QStringLiteral("01.00")}};

    QTest::newRow("integer and raw formats")
        << numbers
        << QVariantMap{{QStringLiteral("FOUR"), QVariant::fromValue(1u)},
                       {QStringLiteral("TWO"), QByteArray("0100")},
                       {QStringLiteral("OTHER"), QByteArray("01020304")}};
}

void TestParamSfo::readsEntries()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QVariantMap, values);

    const ParamSfo sfo = parseParamSfo(bytes);
    QVERIFY2(sfo.ok, qPrintable(sfo.error));
    QCOMPARE(sfo.error, QString());
    // The maps are sorted by key, so this catches a missing or an extra entry before the loop
    // compares the values.
    QCOMPARE(sfo.values.keys(), values.keys());
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QVariant actual = sfo.values.value(it.key());
        // QVariant treats numbers of different types as equal, such as int 1 and unsigned 1, so
        // the type is checked separately.
        QCOMPARE(actual.metaType(), it.value().metaType());
        QCOMPARE(actual, it.value());
    }
}

void TestParamSfo::acceptsTheLargestIndex()
{
    const ParamSfo sfo = parseParamSfo(manyFields(4096));
    QVERIFY2(sfo.ok, qPrintable(sfo.error));
    QCOMPARE(sfo.values.size(), 4096);
    QCOMPARE(sfo.value(QStringLiteral("K4095")), QStringLiteral("4095"));
}

// A file of the given size whose entries all claim the whole data area (raw format, written out
// as hex text) and keys at successive bytes of one long run without a NUL.
QByteArray overlappingEntries(int size)
{
    const int count = 4096;
    // The index takes 20 + 16 * 4096 = 65556 bytes, so size has to be larger than that. At 1 MiB
    // each entry claims 1048576 - 65556 = 983020 bytes, about 4 GB over all entries before hex
    // doubles it.
    const int keyTable = 20 + 16 * count;
    QByteArray bytes(size, 'K');
    // The length is given explicitly because the magic begins with a NUL, which would end a plain
    // C string at once.
    bytes.replace(0, 4, QByteArrayView("\0PSF", 4));
    set32(bytes, keyTableAt, keyTable);
    set32(bytes, dataTableAt, keyTable);
    set32(bytes, countAt, count);
    for (int i = 0; i < count; ++i) {
        set16(bytes, keyOffsetAt(i), quint16(i));
        set16(bytes, formatAt(i), 0x0000);
        set32(bytes, lengthAt(i), quint32(size - keyTable));
        set32(bytes, entryAt(i) + 8, quint32(size - keyTable));
        set32(bytes, dataOffsetAt(i), 0);
    }
    return bytes;
}

void TestParamSfo::costIsBoundedByTheFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("128 KiB") << overlappingEntries(128 * 1024);
    // Read entry by entry this took gigabytes and ended in bad_alloc.
    QTest::newRow("1 MiB") << overlappingEntries(int(maxParamSfoSize));
}

void TestParamSfo::costIsBoundedByTheFile()
{
    QFETCH(QByteArray, bytes);
    const ParamSfo sfo = parseParamSfo(bytes);
    QVERIFY(sfo.ok);
    qint64 held = 0;
    for (auto it = sfo.values.cbegin(); it != sfo.values.cend(); ++it)
        held += it.key().size() * 2 + it.value().toByteArray().size();
    // All entries share the same data and their keys overlap, so just one of the 4096 may remain.
    QCOMPARE(sfo.values.size(), 1);
    // Hex text takes two bytes per data byte and a QString two per key character, so one entry
    // spanning the tables stays below four times the file size.
    QVERIFY2(held <= 4 * bytes.size(), qPrintable(QString::number(held)));
}

void TestParamSfo::decodesText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("word and NULs") << QByteArray("GAME\0\0\0\0", 8) << QStringLiteral("GAME");
    QTest::newRow("utf-8") << QByteArray("Caf\xc3\xa9") << QStringLiteral("Café");
    // A lone E9 is not valid UTF-8, so the text is read as Latin-1 instead of showing a
    // replacement character.
    QTest::newRow("lone E9 is Latin-1") << QByteArray("Caf\xe9") << QStringLiteral("Café");
    QTest::newRow("E9 inside the text") << QByteArray("\xe9t\xe9") << QStringLiteral("été");
    QTest::newRow("invalid only after the NUL") << QByteArray("ok\0\xe9", 4) << QStringLiteral("ok");
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestParamSfo::decodesText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decodeSfoText(bytes), text);
}

void TestParamSfo::valueGivesText()
{
    QByteArray bytes = buildParamSfo({{QStringLiteral("SUBTITLE"), QStringLiteral("x")},
                                      {QStringLiteral("NUMBER"), 1},
                                      {QStringLiteral("RAW"), 1}});
    // Overwrites the single letter "x" in place, so the length stays right and the value goes
    // through the Latin-1 fallback.
    bytes[dataAt(bytes, 0)] = '\xe9';
    // Two bytes are too short for the integer, so value() returns the raw bytes 01 00 as the hex
    // text "0100".
    set32(bytes, lengthAt(2), 2);

    const ParamSfo sfo = parseParamSfo(bytes);
    QVERIFY(sfo.ok);
    QCOMPARE(sfo.value(QStringLiteral("SUBTITLE")), QStringLiteral("é"));
    QCOMPARE(sfo.value(QStringLiteral("NUMBER")), QStringLiteral("1"));
    QCOMPARE(sfo.value(QStringLiteral("RAW")), QStringLiteral("0100"));
    QCOMPARE(sfo.value(QStringLiteral("MISSING")), QString());
    QCOMPARE(ParamSfo().ok, false);
}

void TestParamSfo::readsFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The file is closed when the lambda returns, so its bytes are written out before readParamSfo
    // opens it.
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    };

    write(QStringLiteral("game.sfo"), TestSupport::buildGameParamSfo(QStringLiteral("CUSA12345")));
    ParamSfo sfo = readParamSfo(dir.filePath(QStringLiteral("game.sfo")));
    QVERIFY2(sfo.ok, qPrintable(sfo.error));
    QCOMPARE(sfo.titleId(), QStringLiteral("CUSA12345"));
    // value() turns the integer into decimal text, here "84213760".
    QCOMPARE(sfo.value(QStringLiteral("SYSTEM_VER")), QString::number(0x05050000u));

    // Trailing bytes do not disturb the tables, so a file of exactly the limit still reads.
    QByteArray atLimit = sample();
    atLimit.append(QByteArray(int(maxParamSfoSize) - atLimit.size(), '\0'));
    write(QStringLiteral("limit.sfo"), atLimit);
    sfo = readParamSfo(dir.filePath(QStringLiteral("limit.sfo")));
    QVERIFY2(sfo.ok, qPrintable(sfo.error));
    QCOMPARE(sfo.titleId(), QStringLiteral("CUSA00001"));

    // One byte over the limit is enough to refuse the file, though its tables are as sound as in
    // the file just read.
    write(QStringLiteral("big.sfo"), atLimit + QByteArray(1, '\0'));
    sfo = readParamSfo(dir.filePath(QStringLiteral("big.sfo")));
    QVERIFY(!sfo.ok);
    QCOMPARE(sfo.error, QStringLiteral("too large for a param.sfo"));
    QVERIFY(sfo.values.isEmpty());

    // Only the presence of an error is checked here, not its wording.
    sfo = readParamSfo(dir.filePath(QStringLiteral("missing.sfo")));
    QVERIFY(!sfo.ok);
    QVERIFY(!sfo.error.isEmpty());
    QVERIFY(sfo.values.isEmpty());

#ifdef Q_OS_UNIX
    // Opening a FIFO would wait for a writer for ever: it is refused before it is opened.
    const QString fifo = dir.filePath(QStringLiteral("fifo.sfo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    sfo = readParamSfo(fifo);
    QVERIFY(!sfo.ok);
    QCOMPARE(sfo.error, QStringLiteral("not a regular file"));
#endif
}

QTEST_GUILESS_MAIN(TestParamSfo)
#include "tst_paramsfo.moc"
