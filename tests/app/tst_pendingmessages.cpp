// The messages that wait to be seen: a list model that keeps each message, in order, until it is
// taken out by its id.

#include "app/pendingmessages.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using Launcher::MessageKind;
using Launcher::PendingMessages;

class TestPendingMessages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void messagesWaitInOrderUntilTakenOut();
    void theViewsGetEachKindAsItself_data();
    void theViewsGetEachKindAsItself();
    void aMessageCarriesItsNotice();
};

namespace {

QStringList texts(const PendingMessages &messages)
{
    QStringList found;
    const int role = messages.roleNames().key("text");
    for (int row = 0; row < messages.rowCount(); ++row)
        found.append(messages.data(messages.index(row), role).toString());
    return found;
}

} // namespace

// Whichever message is seen first, the others keep their places and ids; an id is never given
// twice, so a toast that reports late cannot take out a newer message.
void TestPendingMessages::messagesWaitInOrderUntilTakenOut()
{
    PendingMessages messages;
    QAbstractItemModelTester tester(&messages, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy count(&messages, &PendingMessages::countChanged);
    const int first = messages.add(QStringLiteral("first"), MessageKind::Error);
    const int second = messages.add(QStringLiteral("second"), MessageKind::Ok);
    const int third = messages.add(QStringLiteral("third"), MessageKind::Ok);
    QCOMPARE(count.size(), 3);
    QCOMPARE(texts(messages), (QStringList{"first", "second", "third"}));

    QVERIFY(messages.remove(second));
    QCOMPARE(texts(messages), (QStringList{"first", "third"}));
    const int idRole = messages.roleNames().key("messageId");
    QCOMPARE(messages.data(messages.index(1), idRole).toInt(), third); // its id stays with its text
    QVERIFY(!messages.remove(second)); // seen twice: once is enough
    QCOMPARE(count.size(), 4);

    const int fourth = messages.add(QStringLiteral("fourth"), MessageKind::Info);
    QVERIFY(fourth != first && fourth != second && fourth != third);
    QVERIFY(messages.remove(first));
    QCOMPARE(texts(messages), (QStringList{"third", "fourth"}));
    QCOMPARE(messages.count(), 2);
    QCOMPARE(messages.data(messages.index(1), idRole).toInt(), fourth);
}

void TestPendingMessages::theViewsGetEachKindAsItself_data()
{
    QTest::addColumn<MessageKind>("kind");
    QTest::newRow("info") << MessageKind::Info;
    QTest::newRow("ok") << MessageKind::Ok;
    QTest::newRow("error") << MessageKind::Error;
}

// The role holds the enum itself, which QML compares with MessageKind's values.
void TestPendingMessages::theViewsGetEachKindAsItself()
{
    QFETCH(MessageKind, kind);
    PendingMessages messages;
    const int id = messages.add(QStringLiteral("a"), kind);
    const QVariant role = messages.data(messages.index(0), messages.roleNames().key("kind"));
    QCOMPARE(role.metaType(), QMetaType::fromType<MessageKind>());
    QCOMPARE(role.value<MessageKind>(), kind);
    QVERIFY(messages.kindOf(id) == kind);
}

// A repair's notice is known by the serial its message was raised with, for as long as that
// message waits; any other message tells no notice.
void TestPendingMessages::aMessageCarriesItsNotice()
{
    PendingMessages messages;
    const int copied = messages.add(QStringLiteral("Copied."), MessageKind::Ok);
    const int notice = messages.add(QStringLiteral("A restore was undone."), MessageKind::Ok, 7);
    QCOMPARE(messages.noticeOf(copied), 0);
    QCOMPARE(messages.noticeOf(notice), 7);
    QCOMPARE(messages.messageOfNotice(7), notice);
    QCOMPARE(messages.messageOfNotice(0), 0);
    QVERIFY(messages.kindOf(notice) == MessageKind::Ok);
    QVERIFY(messages.remove(notice));
    QCOMPARE(messages.messageOfNotice(7), 0);
    QCOMPARE(messages.noticeOf(notice), 0);
    QVERIFY(!messages.kindOf(notice));
}

QTEST_GUILESS_MAIN(TestPendingMessages)
#include "tst_pendingmessages.moc"
