// Every enum that the saves' records on the disk hold, walked value by value through a record
// and back: each value by its name, and a field left out read as the value its enum names for
// that, wherever that value stands in the enum.

#include "saves/recordfields_p.h"
#include "saves/restorejournal_p.h"
#include "saves/savelayout.h"
#include "scopedlocalappdata.h"

#include <QDir>
#include <QMetaEnum>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <tuple>

using namespace Launcher;

class RecordEnumsTest : public QObject
{
    Q_OBJECT

public:
    // An enum that has grown at its front since its records were written: a field left out
    // still means None, and the value put before it is written by its name.
    enum class Grown { Inserted, None, Later };
    Q_ENUM(Grown)

private Q_SLOTS:
    void init();
    void cleanup();

    void everyValueOfTheNoticeComesBack();
    void aFieldLeftOutMeansTheValueNamedForIt();
    void everyStepOfTheJournalComesBack();

private:
    std::unique_ptr<TestSupport::ScopedLocalAppData> m_localAppData;
};

namespace Launcher {
template <>
inline constexpr RecordEnumsTest::Grown absentValue<RecordEnumsTest::Grown> = RecordEnumsTest::Grown::None;
}

namespace {

// Writes each value of Enum as a field and reads it back: the value left out is no line at all,
// every other one the line of its name.
template <typename Enum> void walkThroughAField()
{
    const QMetaEnum meta = QMetaEnum::fromType<Enum>();
    QVERIFY(meta.isValid());
    for (int i = 0; i < meta.keyCount(); ++i) {
        const Enum value = Enum(meta.value(i));
        const QByteArray key = meta.key(i);
        RecordFieldWriter out;
        out.name("field", value);
        const QByteArray expected = value == absentValue<Enum> ? QByteArray() : "field\t" + key + '\n';
        QCOMPARE(out.bytes(), expected);

        RecordFieldReader in;
        for (const QByteArray &line : out.bytes().split('\n')) {
            if (!line.isEmpty())
                QVERIFY2(in.add(line), line.constData());
        }
        QCOMPARE(in.name<Enum>("field"), value);
        QVERIFY2(in.whole(), meta.name() + QByteArrayLiteral("::") + key);
    }
}

} // namespace

void RecordEnumsTest::init()
{
    m_localAppData = std::make_unique<TestSupport::ScopedLocalAppData>();
}

void RecordEnumsTest::cleanup()
{
    m_localAppData.reset();
}

// Taken from the records' own list, so that a value added to any of its enums is walked too.
void RecordEnumsTest::everyValueOfTheNoticeComesBack()
{
    std::apply([](auto... absent) { (walkThroughAField<decltype(absent)>(), ...); }, recordedEnums);
}

void RecordEnumsTest::aFieldLeftOutMeansTheValueNamedForIt()
{
    walkThroughAField<Grown>();
    if (QTest::currentTestFailed())
        return;
    RecordFieldReader in;
    QCOMPARE(in.name<Grown>("field"), Grown::None);
    QVERIFY(in.whole());
    // Never written, so never read: a record that writes it is none of this launcher's.
    QVERIFY(in.add("other\tNone"));
    QCOMPARE(in.name<Grown>("other"), Grown::None);
    QVERIFY(!in.whole());
}

// The restore's journal names each item's step; each comes back from the disk as it went.
void RecordEnumsTest::everyStepOfTheJournalComesBack()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString userData = dir.path() + QStringLiteral("/user");
    QVERIFY(QDir().mkpath(backupsFolder(userData)));
    const QString titleId = QStringLiteral("CUSA00001");
    const QMetaEnum meta = QMetaEnum::fromType<RestoreItem::Step>();
    QVERIFY(meta.isValid());
    for (int i = 0; i < meta.keyCount(); ++i) {
        RestoreJournal journal;
        journal.backup = QStringLiteral("20260102_030405_launcher");
        RestoreItem item;
        item.user = QStringLiteral("1000");
        item.titleId = titleId;
        item.step = RestoreItem::Step(meta.value(i));
        item.staged = titleId + QStringLiteral(".restore-20260102_030405");
        item.aside = titleId + QStringLiteral(".replaced-20260102_030405");
        journal.items = {item};
        QVERIFY(journal.write(userData, nullptr));

        RestoreJournal read;
        JournalProblem problem;
        QCOMPARE(read.read(userData, {titleId}, &problem), RestoreJournal::State::Usable);
        QCOMPARE(read.items.size(), 1);
        QCOMPARE(read.items[0].step, item.step);
    }
}

QTEST_GUILESS_MAIN(RecordEnumsTest)
#include "tst_recordenums.moc"
