// The fixture builders are checked against an independent reading of what they write,
// so a fault in a builder cannot hide a fault in the code under test.

#include "benchfigures.h"
#include "editionbuilder.h"
#include "scopedlocalappdata.h"
#include "sfobuilder.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;

namespace {

// One index record as read back, with the key and the value it points at already cut out.
struct RawEntry
{
    QByteArray key;
    quint16 format = 0;
    quint32 length = 0;
    quint32 maxLength = 0;
    QByteArray data;
};

// Works out the offsets by itself and shares no code with the builder, so the two must agree on
// the layout. A wrong magic sets *failure and gives no entries; beyond that it expects a complete
// header and offsets that lie inside the bytes.
QList<RawEntry> readEntries(const QByteArray &bytes, QString *failure)
{
    QDataStream in(bytes);
    // QDataStream reads big-endian numbers unless told otherwise.
    in.setByteOrder(QDataStream::LittleEndian);
    char magic[4];
    // readRawData() takes the four bytes as they stand, with no length prefix before them.
    in.readRawData(magic, 4);
    if (QByteArray(magic, 4) != QByteArray("\0PSF", 4)) {
        *failure = QStringLiteral("magic");
        return {};
    }
    quint32 version, keyTable, dataTable, count;
    in >> version >> keyTable >> dataTable >> count;
    QList<RawEntry> entries;
    for (quint32 i = 0; i < count; ++i) {
        RawEntry entry;
        quint16 keyOffset;
        quint32 dataOffset;
        in >> keyOffset >> entry.format >> entry.length >> entry.maxLength >> dataOffset;
        // Offsets in the index count from the start of their table: with three fields the first
        // key sits at 68 + 0.
        const qsizetype keyStart = keyTable + keyOffset;
        entry.key = bytes.mid(keyStart, bytes.indexOf('\0', keyStart) - keyStart);
        // Cut by length and not by maxLength, so the padding is left out while a text's terminator
        // stays in.
        entry.data = bytes.mid(dataTable + dataOffset, entry.length);
        entries.append(entry);
    }
    return entries;
}

// An aim's words and its check beside figures at its edge and just past it: the words name the
// very bound that is checked.
struct AimCase
{
    const char *name;
    Aim aim;
    const char *text;
    double one;
    double many;
    bool met;
};
const AimCase aimCases[] = {
    {"within, at the edge", Aim::within(1.5, 300, "ms"), "within 1.5x + 300 ms", 100, 450, true},
    {"within, past the edge", Aim::within(1.5, 300, "ms"), "within 1.5x + 300 ms", 100, 451, false},
    {"within, no slack", Aim::within(1.15), "within 1.15x", 100, 114, true},
    {"within, no slack, past", Aim::within(1.15), "within 1.15x", 100, 116, false},
    {"percent", Aim::withinPercent(5), "within 5%", 100, 104.9, true},
    {"percent, past", Aim::withinPercent(5), "within 5%", 100, 105.1, false},
    {"none over, at the edge", Aim::noneOver(50, "ms"), "none over 50 ms", 50, 50, true},
    {"none over, the one over", Aim::noneOver(50, "ms"), "none over 50 ms", 51, 10, false},
    {"none under, at the edge", Aim::noneUnder(0, "ms"), "none under 0 ms", 0, 5, true},
    {"none under, one under", Aim::noneUnder(0, "ms"), "none under 0 ms", -1, 5, false},
    {"same under", Aim::sameUnder(0.1, "core"), "under 0.1 core, the same", 0.05, 0.065, true},
    {"same under, apart", Aim::sameUnder(0.1, "core"), "under 0.1 core, the same", 0.01, 0.05, false},
    {"same under, at the bound", Aim::sameUnder(0.1, "core"), "under 0.1 core, the same", 0.1, 0.1, false},
};

} // namespace

// Each private slot runs as a test of its own; one with a partner named _data runs once for each
// row made there.
class SupportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Puts a text, an integer and a text outside ASCII in one file, so that the later entries read
    // back right only if the offsets allow for what came before them.
    void paramSfoBytesReadBackFieldByField()
    {
        const QByteArray bytes = buildParamSfo({{QStringLiteral("TITLE_ID"), QStringLiteral("ZKVA40021")},
                                                {QStringLiteral("SYSTEM_VER"), 0x05050000u},
                                                {QStringLiteral("DETAIL"), QStringLiteral("Глава 3")}});
        QString failure;
        const QList<RawEntry> entries = readEntries(bytes, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(entries.size(), 3);

        QCOMPARE(entries[0].key, QByteArray("TITLE_ID"));
        QCOMPARE(entries[0].format, quint16(0x0204));
        // Nine characters and the terminator make 10, which is padded to 12.
        QCOMPARE(entries[0].length, quint32(10));
        QCOMPARE(entries[0].maxLength, quint32(12));
        QCOMPARE(entries[0].data, QByteArray("ZKVA40021\0", 10));

        QCOMPARE(entries[1].key, QByteArray("SYSTEM_VER"));
        QCOMPARE(entries[1].format, quint16(0x0404));
        QCOMPARE(entries[1].length, quint32(4));
        // 0x05050000 with its lowest byte first; the length is given because the literal begins
        // with zero bytes.
        QCOMPARE(entries[1].data, QByteArray("\x00\x00\x05\x05", 4));

        QCOMPARE(entries[2].key, QByteArray("DETAIL"));
        // length counts the terminator, so it is dropped before the text is compared.
        QCOMPARE(QString::fromUtf8(entries[2].data.chopped(1)), QStringLiteral("Глава 3"));
    }

    void editionLayout_data()
    {
        QTest::addColumn<bool>("inBuildBin");
        QTest::addColumn<QString>("game");
        QTest::newRow("cindral, executable in the root") << false << QStringLiteral("Cindral");
        QTest::newRow("nocturn, executable in build/bin") << true << QStringLiteral("Nocturn");
    }

    // Builds an edition in a temporary folder and looks for its files by path. Only the executable
    // moves with inBuildBin; the config file and the rest are expected at the same place in both
    // rows.
    void editionLayout()
    {
        QFETCH(bool, inBuildBin);
        QFETCH(QString, game);
        QTemporaryDir dir;
        EditionSpec spec;
        spec.game = game;
        spec.exeInBuildBin = inBuildBin;
        spec.configText = "[Game]\npath = \".\"\n";
        QString error;
        QVERIFY2(buildEdition(dir.path(), spec, &error), qPrintable(error));

        const QDir root(dir.path());
        const QString exe = (inBuildBin ? QStringLiteral("build/bin/") : QString()) + game + QStringLiteral("PC.exe");
        QVERIFY(QFileInfo(root.filePath(exe)).isFile());
        QVERIFY(QFileInfo(root.filePath(QStringLiteral("eboot.bin"))).isFile());
        QVERIFY(QFileInfo(root.filePath(QStringLiteral("sce_module"))).isDir());
        QVERIFY(QFileInfo(root.filePath(QStringLiteral("sce_sys/icon0.png"))).isFile());
        QVERIFY(QFileInfo(root.filePath(QStringLiteral("sce_sys/pic0.png"))).isFile());
        QFile config(root.filePath(game + QStringLiteral("PC.toml")));
        QVERIFY(config.open(QIODevice::ReadOnly));
        QCOMPARE(config.readAll(), spec.configText);

        QFile sfo(root.filePath(QStringLiteral("sce_sys/param.sfo")));
        QVERIFY(sfo.open(QIODevice::ReadOnly));
        QString failure;
        bool found = false;
        // startsWith() is used because the entry's data still ends with a zero byte. A wrong magic
        // gives no entries, so found stays false and the test fails without a look at failure.
        for (const RawEntry &entry : readEntries(sfo.readAll(), &failure))
            found = found || (entry.key == "TITLE_ID" && entry.data.startsWith(spec.titleId.toLatin1()));
        QVERIFY(found);
    }

    void aimSaysWhatItChecks_data()
    {
        // A row carries only its index; the test looks up the rest in aimCases.
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(aimCases)); ++i)
            QTest::newRow(aimCases[i].name) << i;
    }

    void aimSaysWhatItChecks()
    {
        QFETCH(int, index);
        const AimCase &row = aimCases[index];
        QCOMPARE(row.aim.text(), QLatin1String(row.text));
        QCOMPARE(row.aim.met(row.one, row.many), row.met);
        const QString judged = row.aim.judged(row.one, row.many);
        QVERIFY2(judged.startsWith(QLatin1String(row.text)), qPrintable(judged));
        // The verdict has to come last, after the words and the figures, and with a space before
        // it.
        QVERIFY2(judged.endsWith(row.met ? QLatin1String(" met") : QLatin1String(" MISSED")),
                 qPrintable(judged));
    }

    void scopedLocalAppDataRestoresThePreviousValue()
    {
        // Read before the object exists; the block below then ends its life, so the last
        // comparison sees what the destructor left.
        const QByteArray before = qgetenv("LOCALAPPDATA");
        {
            ScopedLocalAppData scoped;
            QVERIFY(scoped.isValid());
            QCOMPARE(qEnvironmentVariable("LOCALAPPDATA"), scoped.path());
            QVERIFY(QFileInfo(scoped.path()).isDir());
        }
        QCOMPARE(qgetenv("LOCALAPPDATA"), before);
    }
};

// Creates no GUI application, so the tests need no display.
QTEST_GUILESS_MAIN(SupportTest)
#include "tst_support.moc"
