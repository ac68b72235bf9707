// Parsing time of a large generated document; the reader must stay linear in the file size.

#include "game/tomldocument.h"

#include <QTest>

using namespace Launcher;

namespace {

// A settings-like document of at least the given size, with every kind of value the reader
// handles, comments and multi-line arrays.
QByteArray generatedDocument(qsizetype size)
{
    QByteArray text = "# generated\n\nversion = 1\n";
    for (int table = 0; text.size() < size; ++table) {
        text += "\n[Section" + QByteArray::number(table) + "]  # a section\n";
        for (int key = 0; key < 20; ++key) {
            const QByteArray name = "key" + QByteArray::number(key);
            switch (key % 10) {
            case 0:
                text += name + " = true\n";
                break;
            case 1:
                text += "  " + name + " = 1_000_" + QByteArray::number(key) + "00  # count\n";
                break;
            case 2:
                text += name + " = 0x" + QByteArray::number(table, 16) + "\n";
                break;
            case 3:
                text += name + " = 3.25e-2\n";
                break;
            case 4:
                text += name + " = \"text with \\\"escapes\\\" and \\u00e9\"\n";
                break;
            case 5:
                text += name + " = 'C:\\Games\\Cindral'\n";
                break;
            case 6:
                text += name + " = [ # list\n    1, 2, 3,\n    \"four\", # four\n]\n";
                break;
            case 7:
                text += name + " = { x = 1, y = \"a\" }\n";
                break;
            case 8:
                text += name + " = 1979-05-27 07:32:00Z\n";
                break;
            default:
                text += "# a comment line between keys\n\"quoted " + name + "\" = -inf\n";
                break;
            }
        }
    }
    return text;
}

} // namespace

class BenchToml : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("256 KiB") << generatedDocument(256 * 1024);
        QTest::newRow("1 MiB") << generatedDocument(1024 * 1024);
    }

    void parse()
    {
        QFETCH(QByteArray, bytes);
        TomlDocument doc;
        QString error;
        QVERIFY2(doc.parse(bytes, &error), qPrintable(error));
        QBENCHMARK
        {
            doc.parse(bytes);
        }
    }
};

QTEST_GUILESS_MAIN(BenchToml)
#include "bench_toml.moc"
