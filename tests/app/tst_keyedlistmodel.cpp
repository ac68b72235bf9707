// The keyed list model between a manager's list and its view: a new list reaches the view as the
// rows inserted, removed, moved and changed by key, so that the rows that stay are the same rows.

#include "app/keyedlistmodel.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using Launcher::KeyedListModel;

namespace {

// "b" is an entry whose key is "b"; "b*" is the same entry with another size.
QVariantList entries(const QStringList &names)
{
    QVariantList list;
    for (const QString &name : names) {
        QString key = name;
        // The star goes into the size and never into the key: "c*" gives path "c" with "2 MB", "c"
        // gives path "c" with "1 MB". Going from one to the other is therefore a change of one
        // row, not a removal and an insertion.
        const bool changed = key.endsWith(QLatin1Char('*'));
        if (changed)
            key.chop(1);
        list.append(
            QVariantMap{{QStringLiteral("path"), key},
                        {QStringLiteral("size"), changed ? QStringLiteral("2 MB") : QStringLiteral("1 MB")}});
    }
    return list;
}

// Reads the keys through roleNames and data, the way a view does, and not from rows(). The role's
// number is looked up by name, so the model must already have had a list that brought the "path"
// role.
QStringList keysOf(const KeyedListModel &model)
{
    QStringList keys;
    const int pathRole = model.roleNames().key("path");
    for (int row = 0; row < model.rowCount(); ++row)
        keys.append(model.data(model.index(row), pathRole).toString());
    return keys;
}

// first and last are positions among the signal's arguments, not rows. rowsInserted and
// rowsRemoved carry the parent, the first row and the last row, so their callers pass 1 and 2.
QStringList ranges(const QSignalSpy &spy, int first, int last)
{
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out.append(QStringLiteral("%1-%2").arg(args.at(first).toInt()).arg(args.at(last).toInt()));
    return out;
}

// dataChanged carries two model indexes instead of row numbers. A plain index keeps the row it was
// made with, so the text shows the rows as they were when the signal came.
QStringList rowRanges(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out.append(QStringLiteral("%1-%2")
                       .arg(args.at(0).toModelIndex().row())
                       .arg(args.at(1).toModelIndex().row()));
    return out;
}

} // namespace

// Each test builds its own model and names the key role before the first list, since rows are
// matched by that key. Where a QAbstractItemModelTester is attached, it follows the model's
// signals and fails the test when one does not fit the rows.
class TestKeyedListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aNewListChangesOnlyWhatDiffers_data();
    void aNewListChangesOnlyWhatDiffers();
    void theRowsThatStayKeepTheirIndexes();
    void rolesAreTheEntriesKeys();
    void thousandsReorderedComeOutInTheNewOrder();
    void changedEntriesTellTheirRowsAlone_data();
    void changedEntriesTellTheirRowsAlone();
};

void TestKeyedListModel::aNewListChangesOnlyWhatDiffers_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("inserted");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QStringList>("moved"); // "first-last" then "to row"
    QTest::addColumn<QStringList>("changed");

    const QStringList none;
    QTest::newRow("the same list again")
        << QStringList{"a", "b", "c"} << QStringList{"a", "b", "c"} << none << none << none << none;
    QTest::newRow("an entry added above")
        << QStringList{"b", "c"} << QStringList{"a", "b", "c"} << QStringList{"0-0"} << none << none << none;
    QTest::newRow("entries added above and below")
        << QStringList{"b", "c"} << QStringList{"x", "y", "b", "c", "z"} << QStringList{"0-1", "4-4"} << none
        << none << none;
    QTest::newRow("the current one removed")
        << QStringList{"a", "b", "c"} << QStringList{"a", "c"} << none << QStringList{"1-1"} << none << none;
    // Neighbouring rows that go are told as one range: b, c and d are rows 1 to 3.
    QTest::newRow("a run removed in one step")
        << QStringList{"a", "b", "c", "d", "e"} << QStringList{"a", "e"} << none << QStringList{"1-3"} << none
        << none;
    QTest::newRow("all removed") << QStringList{"a", "b"} << QStringList{} << none << QStringList{"0-1"}
                                 << none << none;
    QTest::newRow("one moved up") << QStringList{"a", "b", "c"} << QStringList{"c", "a", "b"} << none << none
                                  << QStringList{"2-2 to 0"} << none;
    // Each row is placed from the top: the rows an entry moved down passed move up, one by one.
    QTest::newRow("one moved down") << QStringList{"a", "b", "c"} << QStringList{"b", "c", "a"} << none
                                    << none << QStringList{"1-1 to 0", "2-2 to 1"} << none;
    QTest::newRow("one changed") << QStringList{"a", "b", "c"} << QStringList{"a", "b*", "c"} << none << none
                                 << none << QStringList{"1-1"};
    // The change is told at row 2, where c stands once "before" is in at row 0, and not at row 1,
    // where it stood in the old list.
    QTest::newRow("a restore: its copy added above, the restored one changed")
        << QStringList{"b", "c"} << QStringList{"before", "b", "c*"} << QStringList{"0-0"} << none << none
        << QStringList{"2-2"};
    // Removals come first: without b the rows are a, c, d. Then the rows are placed from the top:
    // d moves from 2 to 0, a is already at 1, and n is inserted at 2, which leaves c at 3. The row
    // numbers in each signal are those of that moment, not of the old list.
    QTest::newRow("one removed, one added, one moved")
        << QStringList{"a", "b", "c", "d"} << QStringList{"d", "a", "n", "c"} << QStringList{"2-2"}
        << QStringList{"1-1"} << QStringList{"2-2 to 0"} << none;
    // Equal keys are paired one to one and not merged: the two old rows stay, and only the third
    // is inserted.
    QTest::newRow("two with one key: the second stays a row of its own")
        << QStringList{"a", "a"} << QStringList{"a", "a", "a"} << QStringList{"2-2"} << none << none << none;
}

void TestKeyedListModel::aNewListChangesOnlyWhatDiffers()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QStringList, inserted);
    QFETCH(QStringList, removed);
    QFETCH(QStringList, moved);
    QFETCH(QStringList, changed);

    KeyedListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setKeyRole(QStringLiteral("path"));
    model.setRows(entries(before));

    // The spies are made after the first list is in, so they count only what the second one
    // causes.
    QSignalSpy insertions(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy rowsChanged(&model, &KeyedListModel::rowsChanged);
    model.setRows(entries(after));

    QCOMPARE(ranges(insertions, 1, 2), inserted);
    QCOMPARE(ranges(removals, 1, 2), removed);
    // rowsMoved carries the parent, the first and last row, the new parent and the target row,
    // hence positions 1, 2 and 4. The target is counted before the move; for a move up it is also
    // the row the entry ends in.
    QStringList movedRows;
    for (const QList<QVariant> &args : moves)
        movedRows.append(QStringLiteral("%1-%2 to %3")
                             .arg(args.at(1).toInt())
                             .arg(args.at(2).toInt())
                             .arg(args.at(4).toInt()));
    QCOMPARE(movedRows, moved);
    QCOMPARE(rowRanges(changes), changed);
    // A reset would also end in the right rows, but a view would lose its delegates and its
    // current row.
    QCOMPARE(reset.count(), 0);
    // rowsChanged comes once for a whole list, however many row signals it took, and not at all
    // for an equal list. The names are enough to compare, since a changed entry has its star
    // there.
    QCOMPARE(rowsChanged.count(), before == after ? 0 : 1);
    QCOMPARE(model.rows(), entries(after));
}

// What a view holds on to (its delegates, its current row) follows the entry, not its number.
void TestKeyedListModel::theRowsThatStayKeepTheirIndexes()
{
    KeyedListModel model;
    model.setKeyRole(QStringLiteral("path"));
    model.setRows(entries({"a", "b", "c", "d"}));
    // Persistent indexes are what the model has to keep up to date through its row signals. They
    // are held by key, so each can be asked later whether it still shows its own entry.
    QHash<QString, QPersistentModelIndex> held;
    for (int row = 0; row < model.rowCount(); ++row)
        held.insert(keysOf(model).at(row), QPersistentModelIndex(model.index(row)));

    // b goes, d moves from row 3 to 1, a ends in row 2 instead of 0, and c ends in row 3 with
    // another size: removal, move, shift and change in one list.
    model.setRows(entries({"before", "d", "a", "c*"}));

    QVERIFY(!held.value("b").isValid());
    const int pathRole = model.roleNames().key("path");
    for (const QString key : {"a", "c", "d"}) {
        QVERIFY2(held.value(key).isValid(), qPrintable(key));
        QCOMPARE(held.value(key).data(pathRole).toString(), key);
    }
}

void TestKeyedListModel::rolesAreTheEntriesKeys()
{
    KeyedListModel model;
    model.setKeyRole(QStringLiteral("path"));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.setRows(entries({"a"}));
    // The first list brings new roles too, but it comes as an insertion: the model was empty, so
    // no view had built a row without them.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(reset.count(), 0);
    const QHash<int, QByteArray> roles = model.roleNames();
    QCOMPARE(QSet<QByteArray>(roles.cbegin(), roles.cend()), (QSet<QByteArray>{"entry", "path", "size"}));
    const QModelIndex first = model.index(0);
    QCOMPARE(first.data(roles.key("size")).toString(), QStringLiteral("1 MB"));
    // Besides one role for each key of the map, "entry" gives the whole map.
    QCOMPARE(first.data(roles.key("entry")).toMap(), entries({"a"}).first().toMap());

    // A key the earlier lists lacked becomes a role too, which a view with rows built learns
    // only from a reset.
    QVariantMap withTitle = entries({"a"}).first().toMap();
    withTitle.insert(QStringLiteral("title"), QStringLiteral("Chapter 2"));
    model.setRows({withTitle});
    QCOMPARE(reset.count(), 1);
    QCOMPARE(first.data(model.roleNames().key("title")).toString(), QStringLiteral("Chapter 2"));
}

// A long history shuffled, cut and extended: whatever the moves, the rows end in the new order,
// and every signal is consistent with the rows (the tester checks each one).
void TestKeyedListModel::thousandsReorderedComeOutInTheNewOrder()
{
    QStringList before;
    for (int i = 0; i < 2000; ++i)
        before.append(QStringLiteral("backup-%1").arg(i));
    QStringList after = before;
    // A fixed seed gives the same shuffle on every run, so a failure can be repeated.
    QRandomGenerator random(68);
    // Each entry from the last down is swapped with one at or before it. bounded leaves out its
    // upper limit, hence i + 1.
    for (qsizetype i = after.size() - 1; i > 0; --i)
        after.swapItemsAt(i, random.bounded(int(i + 1)));
    // The cut drops 300 of the 2000 entries, and the loop puts 300 new ones in at random places,
    // the end included, so the list is 2000 long again.
    after = after.mid(0, 1700);
    for (int i = 0; i < 300; ++i)
        after.insert(random.bounded(int(after.size() + 1)), QStringLiteral("new-%1").arg(i));

    KeyedListModel model;
    model.setKeyRole(QStringLiteral("path"));
    model.setRows(entries(before));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRows(entries(after));
    QCOMPARE(keysOf(model), after);
    // Made after the reordering, so it counts only the moves of the same list given once more.
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    model.setRows(entries(after));
    QCOMPARE(moved.count(), 0);
}

void TestKeyedListModel::changedEntriesTellTheirRowsAlone_data()
{
    QTest::addColumn<QList<int>>("changed"); // the rows whose entries come again, with other facts
    QTest::addColumn<QList<int>>("same");    // the rows whose entries come again as they are
    QTest::addColumn<QStringList>("told");

    QTest::newRow("one row") << QList<int>{4321} << QList<int>{} << QStringList{"4321-4321"};
    // The rows are told in row order and joined, whatever order they were given in: 12, 10, 11
    // become the one range 10-12.
    QTest::newRow("a run of rows, given out of order, in one step")
        << QList<int>{12, 10, 11} << QList<int>{} << QStringList{"10-12"};
    QTest::newRow("rows far apart, each alone")
        << QList<int>{0, 2500, 4999} << QList<int>{} << QStringList{"0-0", "2500-2500", "4999-4999"};
    QTest::newRow("rows as they were: nothing") << QList<int>{} << QList<int>{7, 8} << QStringList{};
    // Row 31 comes again as it was, so it parts 30 from 32: a range never covers a row that did
    // not change.
    QTest::newRow("some changed among some as they were")
        << QList<int>{30, 32} << QList<int>{31, 33} << QStringList{"30-30", "32-32"};
}

// A walk measures a few backups among thousands at a time: their rows change alone, found by
// key wherever the last list put them, and nothing else is told (no reset, no other row).
void TestKeyedListModel::changedEntriesTellTheirRowsAlone()
{
    QFETCH(QList<int>, changed);
    QFETCH(QList<int>, same);
    QFETCH(QStringList, told);

    QStringList names;
    for (int i = 0; i < 5000; ++i)
        names.append(QStringLiteral("backup-%1").arg(i));
    KeyedListModel model;
    model.setKeyRole(QStringLiteral("path"));
    // The list before the last held most of them in the other order: the rows are found where
    // the last one put them.
    QStringList earlier = names;
    std::reverse(earlier.begin(), earlier.end());
    // Reversed and cut, this list runs from backup-4999 to backup-1000. backup-4321 is at row 678
    // here and at row 4321 after the next list, so a row number kept from this list would point to
    // the wrong entry.
    model.setRows(entries(earlier.mid(0, 4000)));
    model.setRows(entries(names));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    QVariantList given;
    for (const int row : changed)
        given.append(entries({names.at(row) + QLatin1Char('*')}));
    for (const int row : same)
        given.append(entries({names.at(row)}));
    // A key that is in no row is passed over: it adds no row and tells nothing.
    given.append(entries({QStringLiteral("no such row*")}));
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy others(&model, &QAbstractItemModel::layoutChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy rowsChanged(&model, &KeyedListModel::rowsChanged);
    model.changeEntries(given);

    QCOMPARE(rowRanges(changes), told);
    QCOMPARE(others.count() + reset.count() + inserted.count() + removed.count() + moved.count(), 0);
    // One signal for the whole call: rows 0, 2500 and 4999 give three dataChanged but a single
    // rowsChanged.
    QCOMPARE(rowsChanged.count(), changed.isEmpty() ? 0 : 1);
    const int sizeRole = model.roleNames().key("size");
    // Every row is read, not just those told, so that a row changed without a signal is found as
    // well.
    for (int row = 0; row < model.rowCount(); ++row) {
        const QString size = model.data(model.index(row), sizeRole).toString();
        QVERIFY2(size == (changed.contains(row) ? QStringLiteral("2 MB") : QStringLiteral("1 MB")),
                 qPrintable(QStringLiteral("row %1: %2").arg(row).arg(size)));
    }
    QCOMPARE(keysOf(model), names);
}

QTEST_GUILESS_MAIN(TestKeyedListModel)
#include "tst_keyedlistmodel.moc"
