// The TOML document: what the reader makes of each kind of text, the messages it refuses with,
// the positions it records, and edits that must leave every other byte of a file alone.

#include "game/tomldocument.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include <cmath>
#include <limits>

using namespace Launcher;

namespace {

// Returns the bytes of a file under the test data folder. A missing file ends the program through
// qFatal, so a caller never works on an empty document that would let loops over its entries pass
// without checking anything.
QByteArray fixture(const QString &name)
{
    // LAUNCHER_TEST_DATA has to expand to a string literal: the compiler joins it with "/data/"
    // inside QStringLiteral, which takes no run-time string.
    QFile file(QStringLiteral(LAUNCHER_TEST_DATA "/data/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// Wraps an integer in the type that the reader gives integers. A bare QVariant(1) would hold an
// int, and the comparison of type ids in scalarValues() would then fail although the numbers are
// equal.
QVariant qll(qlonglong v)
{
    return QVariant::fromValue(v);
}

// The lines outside one contiguous hunk must be the old ones, byte for byte.
struct Hunk
{
    // Zero-based index of the first line that differs. Everything before it is equal in both
    // lists, so the one index serves the old and the new lines.
    int start = 0;
    int oldEnd = 0; // exclusive, in the old lines
    int newEnd = 0; // exclusive, in the new lines
};

// Finds the changed run by matching the common lines at the front, then those at the back. For [a,
// b, c] and [a, x, b, c], start is 1 and the suffix 2, so oldEnd is 1 and newEnd 2: an empty old
// range, which means a pure insertion. For equal lists start, oldEnd and newEnd are all the line
// count.
Hunk changedHunk(const QStringList &before, const QStringList &after)
{
    Hunk hunk;
    const int shorter = int(qMin(before.size(), after.size()));
    while (hunk.start < shorter && before.at(hunk.start) == after.at(hunk.start))
        ++hunk.start;
    int suffix = 0;
    // The suffix may use just the lines that the prefix left over. From [a, a] to [a, a, a] the
    // prefix takes both old lines and the bound becomes 0, giving oldEnd 2 and newEnd 3. Without
    // the bound the same lines would count twice and oldEnd would fall before start.
    while (suffix < shorter - hunk.start &&
           before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
        ++suffix;
    hunk.oldEnd = int(before.size()) - suffix;
    hunk.newEnd = int(after.size()) - suffix;
    return hunk;
}

} // namespace

// Qt Test calls the private slots in the order of their declaration. A slot whose name ends in
// _data is no test of its own: it fills a table, and the slot without the suffix then runs once
// for each row. The class has no fields; each test builds its own documents, so none depends on
// what an earlier one left behind.
class TestToml : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void structure_data();
    void structure();
    void scalarValues_data();
    void scalarValues();
    void specialFloats();
    void parseErrors_data();
    void parseErrors();
    void errorsInBothLanguages_data();
    void errorsInBothLanguages();
    void failedParseDropsPreviousContents();
    void multiLineArrayPositions();
    void oneLinePositions_data();
    void oneLinePositions();
    void keysAndTables_data();
    void keysAndTables();
    void quotedDotIsPartOfOneKey();
    void namesComparedAsWritten_data();
    void namesComparedAsWritten();
    void entriesShareTheirTablesName();
    void lookups();
    void lookupsByFullName_data();
    void lookupsByFullName();
    void readsFiles_data();
    void readsFiles();

    void setValueText_data();
    void setValueText();
    void setValueNeverDefinesATableTwice_data();
    void setValueNeverDefinesATableTwice();
    void setValueReadsBackWrittenText();
    void removeText_data();
    void removeText();
    void removeMissingEntry();
    void failedReparseKeepsDocument();
    void editsTouchOnlyTheirLines();
    void lookupsFollowEdits_data();
    void lookupsFollowEdits();
    void editsKeepTheIndexOfAFreshRead_data();
    void editsKeepTheIndexOfAFreshRead();
    void settingsFileRoundTrips_data();
    void settingsFileRoundTrips();

    void formatValue_data();
    void formatValue();
    void quoteString_data();
    void quoteString();
    void bareKeys_data();
    void bareKeys();
};

// Rows for how bytes split into lines. A line end closes a line instead of opening another, so "a
// = 1\n" is one line and "a = 1\n\n" is two, the second empty. The lines hold no line ends; which
// kind the file uses is kept apart in newline.
void TestToml::structure_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("newline");
    QTest::addColumn<bool>("hasBom");

    const QString lf = QStringLiteral("\n");
    const QString crlf = QStringLiteral("\r\n");
    QTest::newRow("empty") << QByteArray() << QStringList() << lf << false;
    // A byte-order mark is no content: the document has no lines, yet the mark is remembered in
    // hasBom.
    QTest::newRow("BOM only") << QByteArray("\xEF\xBB\xBF") << QStringList() << lf << true;
    QTest::newRow("one line end") << QByteArray("a = 1\n") << QStringList{"a = 1"} << lf << false;
    QTest::newRow("two line ends") << QByteArray("a = 1\n\n") << QStringList{"a = 1", ""} << lf << false;
    QTest::newRow("no final line end")
        << QByteArray("a = 1\nb = 2") << QStringList{"a = 1", "b = 2"} << lf << false;
    QTest::newRow("CR LF") << QByteArray("a = 1\r\n# c\r\n") << QStringList{"a = 1", "# c"} << crlf << false;
    // One CR LF settles newline for the whole document, even where the other two line ends are
    // plain LF. The stray carriage return must not stay at the end of "b = 2".
    QTest::newRow("one CR LF among LF")
        << QByteArray("a = 1\nb = 2\r\nc = 3\n") << QStringList{"a = 1", "b = 2", "c = 3"} << crlf << false;
    QTest::newRow("BOM and CR LF") << QByteArray("\xEF\xBB\xBF# c\r\n\r\n") << QStringList{"# c", ""} << crlf
                                   << true;
    // A carriage return without a line feed does not split a line; here it is a character within a
    // comment. At the very end of a file it is refused instead, see the row "lone CR at the end"
    // in parseErrors_data().
    QTest::newRow("lone CR stays") << QByteArray("# a\rb\n") << QStringList{"# a\rb"} << lf << false;
    // The literal is split before "a" because a C++ hex escape takes as many hex digits as follow:
    // "\xBFa" would be read as one escape. Three marks in a row must leave nothing in front of the
    // first key, or the line would not parse.
    QTest::newRow("repeated BOM") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF"
                                                "a = 1\n")
                                  << QStringList{"a = 1"} << lf << true;
}

// The parser's message goes to QVERIFY2, so that a failing row shows why the text was refused and
// not merely that parse() returned false.
void TestToml::structure()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QFETCH(QString, newline);
    QFETCH(bool, hasBom);

    TomlDocument doc;
    QString error;
    QVERIFY2(doc.parse(bytes, &error), qPrintable(error));
    QCOMPARE(doc.lines(), lines);
    QCOMPARE(doc.newline, newline);
    QCOMPARE(doc.hasBom, hasBom);
}

// The type of each expected value counts as much as the value: integers are qlonglong, finite
// fractions double, infinities float, and dates, times and inline tables QString.
void TestToml::scalarValues_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("true") << QByteArray("true") << QVariant(true);
    QTest::newRow("false") << QByteArray("false") << QVariant(false);
    QTest::newRow("integer") << QByteArray("42") << qll(42);
    QTest::newRow("signed") << QByteArray("-17") << qll(-17);
    QTest::newRow("plus") << QByteArray("+5") << qll(5);
    QTest::newRow("underscores") << QByteArray("1_000") << qll(1000);
    QTest::newRow("hex") << QByteArray("0xFF") << qll(255);
    QTest::newRow("hex underscores") << QByteArray("0xdead_beef") << qll(0xdeadbeef);
    QTest::newRow("octal") << QByteArray("0o755") << qll(0755);
    QTest::newRow("binary") << QByteArray("0b1010") << qll(10);
    QTest::newRow("largest integer") << QByteArray("9223372036854775807")
                                     << qll(std::numeric_limits<qlonglong>::max());
    // One more than the largest signed 64-bit integer. The row expects a double instead of a
    // refusal or a wrapped negative number; the value is 2 to the power of 63, which a double
    // holds exactly.
    QTest::newRow("beyond 64 bits") << QByteArray("9223372036854775808") << QVariant(9223372036854775808.0);
    QTest::newRow("fraction") << QByteArray("0.5") << QVariant(0.5);
    QTest::newRow("exponent") << QByteArray("1e3") << QVariant(1000.0);
    QTest::newRow("fraction exponent") << QByteArray("-1.5E-3") << QVariant(-0.0015);
    // Infinity comes as a float, not a double. A lookup compared by value alone would hide a
    // change of this type.
    QTest::newRow("infinity") << QByteArray("inf") << QVariant(std::numeric_limits<float>::infinity());
    QTest::newRow("plus infinity") << QByteArray("+inf") << QVariant(std::numeric_limits<float>::infinity());
    QTest::newRow("minus infinity") << QByteArray("-inf")
                                    << QVariant(-std::numeric_limits<float>::infinity());
    // Dates and times are not converted to QDate or QTime: they stay the text of the file, so that
    // whatever precision and offset were written there survive.
    QTest::newRow("date") << QByteArray("1979-05-27") << QVariant(QStringLiteral("1979-05-27"));
    QTest::newRow("date-time Z") << QByteArray("1979-05-27T07:32:00Z")
                                 << QVariant(QStringLiteral("1979-05-27T07:32:00Z"));
    // The blank between date and time belongs to the value, while the blanks before the comment do
    // not. A reader that ended a value at its first blank would return the date and then complain
    // about the rest.
    QTest::newRow("date space time") << QByteArray("1979-05-27 07:32:00.5+01:00  # c")
                                     << QVariant(QStringLiteral("1979-05-27 07:32:00.5+01:00"));
    QTest::newRow("time") << QByteArray("07:32") << QVariant(QStringLiteral("07:32"));
    QTest::newRow("basic string") << QByteArray("\"a b\"") << QVariant(QStringLiteral("a b"));
    // The raw literal R"(...)" hands the backslashes to the TOML reader untouched. Besides the
    // usual escapes, \e stands for the escape character 0x1B.
    QTest::newRow("escapes") << QByteArray(R"("q\" s\\ \b\e\f\n\r\t")")
                             << QVariant(QStringLiteral("q\" s\\ \b\x1B\f\n\r\t"));
    QTest::newRow("tab kept") << QByteArray("\"a\tb\"") << QVariant(QStringLiteral("a\tb"));
    QTest::newRow("u escape") << QByteArray(R"("\u00e9\u00C9")") << QVariant(QStringLiteral("éÉ"));
    // A code point above U+FFFF takes two UTF-16 units in a QString. The expected text is built
    // from UTF-8 bytes so that it does not depend on the code under test to form the pair.
    QTest::newRow("U escape") << QByteArray(R"("\U0001F600")")
                              << QVariant(QString::fromUtf8("\xF0\x9F\x98\x80"));
    // U+10FFFF is the highest code point and must pass; U+110000, one further, is refused in
    // parseErrors_data().
    QTest::newRow("last code point") << QByteArray(R"("\U0010FFFF")")
                                     << QVariant(QString::fromUcs4(U"\U0010FFFF", 1));
    QTest::newRow("hash in string") << QByteArray("\"# no comment\" # comment")
                                    << QVariant(QStringLiteral("# no comment"));
    // In a literal string a backslash is an ordinary character, so the "\n" of the path stays two
    // characters and no line break appears.
    QTest::newRow("literal") << QByteArray(R"('C:\Games\n')") << QVariant(QStringLiteral("C:\\Games\\n"));
    // An empty string is still a value of type QString. For a key that is not there value() gives
    // an invalid QVariant, and the comparison of type ids would tell the two apart.
    QTest::newRow("empty literal") << QByteArray("''") << QVariant(QString(""));
    // The line break directly after the opening quotes is dropped, the later one is kept along
    // with the indentation after it. The backslash and the n remain two characters in this form,
    // unlike in the one-line string above.
    QTest::newRow("multi-line basic")
        << QByteArray("\"\"\"\nline \\n one\n  two\"\"\"") << QVariant(QStringLiteral("line \\n one\n  two"));
    QTest::newRow("multi-line literal") << QByteArray("'''a\\\nb'''") << QVariant(QStringLiteral("a\\\nb"));
    QTest::newRow("multi-line on one line") << QByteArray("\"\"\"x\"\"\"") << QVariant(QStringLiteral("x"));
    // An inline table is kept as its source text, nested braces and brackets included, and not as
    // a map. Keys within it therefore have no entries of their own, as lookupsByFullName() checks.
    QTest::newRow("inline table") << QByteArray("{ a = 1, b = { c = [2] } }")
                                  << QVariant(QStringLiteral("{ a = 1, b = { c = [2] } }"));
    QTest::newRow("array") << QByteArray("[1, 'a', 2.5, true]")
                           << QVariant(QVariantList{qll(1), QStringLiteral("a"), 2.5, true});
    // Covers an empty array between others and a comma before the closing bracket, at both levels.
    // Neither may add an element: the outer list has exactly three.
    QTest::newRow("nested array") << QByteArray("[[1, 2], [], [\"x\",],]")
                                  << QVariant(QVariantList{QVariantList{qll(1), qll(2)}, QVariantList{},
                                                           QVariantList{QStringLiteral("x")}});
    // 100 levels is the deepest nesting accepted; the row with 101 in parseErrors_data() is
    // refused. The two rows together fix the limit from both sides.
    QTest::newRow("100 nested arrays") << QByteArray(100, '[') + QByteArray(100, ']') << [] {
        QVariant nested = QVariantList();
        // The innermost empty list is level one, so 99 wraps give the 100 levels.
        for (int i = 1; i < 100; ++i)
            nested = QVariantList{nested};
        return nested;
    }();
    QTest::newRow("array of dates") << QByteArray("[1979-05-27, 07:32]")
                                    << QVariant(QVariantList{QStringLiteral("1979-05-27"),
                                                             QStringLiteral("07:32")});
}

// Puts the text behind "x = " at the root, where the table name is the empty string. A row may
// bring its own trailing comment, as the line end is added after it.
void TestToml::scalarValues()
{
    QFETCH(QByteArray, text);
    QFETCH(QVariant, expected);

    TomlDocument doc;
    QString error;
    QVERIFY2(doc.parse("x = " + text + "\n", &error), qPrintable(error));
    const QVariant actual = doc.value(QString(), QStringLiteral("x"));
    // The type is compared first because QVariant equality converts between numbers: a double 5.0
    // equals a qlonglong 5, and a reader returning the wrong one would pass unnoticed.
    QCOMPARE(actual.typeId(), expected.typeId());
    QCOMPARE(actual, expected);
}

// NaN needs its own test because it is unequal to itself, so a row in scalarValues_data() could
// never match.
void TestToml::specialFloats()
{
    TomlDocument doc;
    // The last key shows that underscores are dropped before the special words are compared:
    // "i_nf" reads as infinity.
    QVERIFY(doc.parse("a = nan\nb = +nan\nc = -nan\nd = i_nf\n"));
    for (const QString &key : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
        const QVariant value = doc.value(QString(), key);
        QCOMPARE(value.typeId(), QMetaType::Float);
        QVERIFY(std::isnan(value.toFloat()));
        // The sign of "-nan" is not carried over; the three spellings give the same unsigned NaN.
        QVERIFY(!std::signbit(value.toFloat()));
    }
    QCOMPARE(doc.value(QString(), QStringLiteral("d")), QVariant(std::numeric_limits<float>::infinity()));
}

// Each row pairs a text with the exact message. Line numbers in messages count from 1, while the
// positions kept in entries count from 0. Faults of the file as a whole, such as its encoding,
// carry no line number. Plain literals fit the QString column because Qt Test converts them.
void TestToml::parseErrors_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    QTest::newRow("not UTF-8") << QByteArray("a = \"\xFF\"\n") << "the file is not UTF-8 text";
    // Cut off in the middle of a character: the partial bytes must not vanish unnoticed.
    QTest::newRow("character cut at the end")
        << QByteArray("a = 1 # caf\xC3") << "the file is not UTF-8 text";
    QTest::newRow("array of tables") << QByteArray("a = 1\n[[t]]\n")
                                     << "line 2: arrays of tables are not supported";
    QTest::newRow("header without ]") << QByteArray("[a b]\n") << "line 1: ']' expected";
    QTest::newRow("text after header") << QByteArray("[a] b\n") << "line 1: unexpected text after the value";
    // The blanks inside the brackets are no part of the name, so [ a ] repeats [a] even though the
    // two lines differ as text.
    QTest::newRow("table twice") << QByteArray("[a]\n[b]\n[ a ]\n") << "line 3: table [a] defined twice";
    // Quotes around a piece that does not need them change nothing: "a".'b' and a.b are the same
    // two pieces, and the message prints the plain form.
    QTest::newRow("quoted table twice")
        << QByteArray("[a.b]\n[\"a\".'b']\n") << "line 2: table [a.b] defined twice";
    // A piece that holds a dot keeps its quotes: the message names the line as it is written.
    QTest::newRow("quoted table with a dot twice")
        << QByteArray("[\"a.b\"]\n[\"a.b\"]\n") << "line 2: table [\"a.b\"] defined twice";
    QTest::newRow("quoted key with a dot twice")
        << QByteArray("[t]\n\"a.b\" = 1\n\"a.b\" = 2\n") << "line 3: key \"a.b\" defined twice in [t]";
    QTest::newRow("no =") << QByteArray("a 1\n") << "line 1: '=' expected after \"a\"";
    QTest::newRow("root key twice") << QByteArray("a = 1\na = 2\n")
                                    << "line 2: key a defined twice at the root";
    // A dotted key is compared piece by piece. The message prints the name in its shortest form,
    // a.b, not as the second line spells it.
    QTest::newRow("dotted key twice")
        << QByteArray("[t]\na.b = 1\n\"a\".b = 2\n") << "line 3: key a.b defined twice in [t]";
    QTest::newRow("escaped piece twice")
        << QByteArray("ab = 1\n\"a\\u0062\" = 2\n") << "line 2: key ab defined twice at the root";
    QTest::newRow("twice after multi-line value")
        << QByteArray("a = 1\na = [\n1,\n]\n") << "line 4: key a defined twice at the root";
    QTest::newRow("second token") << QByteArray("x = 1 2\n") << "line 1: unexpected text after the value";
    QTest::newRow("no key") << QByteArray("= 1\n") << "line 1: a key expected";
    QTest::newRow("non-ASCII bare key") << QByteArray("ékey = 1\n") << "line 1: a key expected";
    QTest::newRow("no value") << QByteArray("x =\n") << "line 1: a value expected";
    QTest::newRow("delimiter as value") << QByteArray("x = ,\n") << "line 1: a value expected";
    QTest::newRow("capital True") << QByteArray("x = True\n") << "line 1: unknown value \"True\"";
    // Base prefixes are lower case in TOML. This row and the ones after it also refuse a sign
    // behind the prefix, digits outside the base and a prefix with no digits, which a lenient
    // number conversion might let through.
    QTest::newRow("capital 0X") << QByteArray("x = 0XFF\n") << "line 1: unknown value \"0XFF\"";
    QTest::newRow("leading zero") << QByteArray("x = 007\n") << "line 1: unknown value \"007\"";
    QTest::newRow("hex with sign") << QByteArray("x = 0x-1\n") << "line 1: unknown value \"0x-1\"";
    QTest::newRow("octal with sign") << QByteArray("x = 0o+41\n") << "line 1: unknown value \"0o+41\"";
    QTest::newRow("bad binary digit") << QByteArray("x = 0b102\n") << "line 1: unknown value \"0b102\"";
    QTest::newRow("prefix alone") << QByteArray("x = 0x\n") << "line 1: unknown value \"0x\"";
    // The length is passed because the NUL would otherwise end the C string at "x = 1". The NUL
    // becomes part of the value's text and the blank after it ends that text, hence the U+0000,
    // written QChar(), in the expected message.
    QTest::newRow("NUL after value") << QByteArray("x = 1\0 2\n", 10)
                                     << QStringLiteral("line 1: unknown value \"1") + QChar() + u'"';
    QTest::newRow("unterminated string") << QByteArray("x = \"abc\n") << "line 1: unterminated string";
    QTest::newRow("bad escape") << QByteArray("x = \"a\\qb\"\n") << "line 1: bad escape \\q";
    // No character follows the backslash on its line, so the message shows U+0000 in its place.
    // The read must stop there without looking past the end of the line.
    QTest::newRow("backslash at line end")
        << QByteArray("x = \"a\\\n") << QStringLiteral("line 1: bad escape \\") + QChar();
    QTest::newRow("short u escape") << QByteArray("x = \"\\u12\"\n") << "line 1: bad \\u escape";
    QTest::newRow("u escape at line end") << QByteArray("x = \"\\u12") << "line 1: bad \\u escape";
    QTest::newRow("u escape with blank") << QByteArray("x = \"\\u 1F0\"\n") << "line 1: bad \\u escape";
    QTest::newRow("u escape with sign") << QByteArray("x = \"\\u+041\"\n") << "line 1: bad \\u escape";
    QTest::newRow("U escape not hex") << QByteArray("x = \"\\U0001F60G\"\n") << "line 1: bad \\u escape";
    // D800 to DFFF are halves of UTF-16 pairs and no characters by themselves. Both ends of the
    // range are tried, and the long \U form must not slip one in either.
    QTest::newRow("first surrogate") << QByteArray("x = \"\\uD800\"\n") << "line 1: bad \\u escape";
    QTest::newRow("last surrogate") << QByteArray("x = \"\\udfff\"\n") << "line 1: bad \\u escape";
    QTest::newRow("U escape of a surrogate")
        << QByteArray("x = \"\\U0000DC00\"\n") << "line 1: bad \\u escape";
    QTest::newRow("U escape beyond Unicode")
        << QByteArray("x = \"\\U00110000\"\n") << "line 1: bad \\u escape";
    QTest::newRow("unterminated literal")
        << QByteArray("\n\nx = 'abc\n") << "line 3: unterminated literal string";
    QTest::newRow("unterminated multi-line")
        << QByteArray("x = \"\"\"\nabc\n") << "line 3: unterminated multi-line string";
    QTest::newRow("literal multi-line closed by basic")
        << QByteArray("x = '''a\"\"\"\n") << "line 2: unterminated multi-line string";
    QTest::newRow("unterminated array")
        << QByteArray("# one\n# two\nx = [1,\n") << "line 4: unterminated array";
    QTest::newRow("array without comma")
        << QByteArray("x = [1\n 2]\n") << "line 2: ',' or ']' expected in an array";
    QTest::newRow("unterminated inline table")
        << QByteArray("x = { a = 1\n}\n") << "line 1: unterminated inline table";
    // No closing brackets are needed: the refusal comes at the 101st opening one, before the
    // reader could notice that the array never ends.
    QTest::newRow("101 nested arrays")
        << "x = " + QByteArray(101, '[') << "line 1: arrays nested deeper than 100 levels";
    // Without a bound on the depth this overflows any stack.
    QTest::newRow("40,000 nested arrays")
        << "a = " + QByteArray(40000, '[') << "line 1: arrays nested deeper than 100 levels";
    // Unlike a carriage return within a comment, one as the last byte of the file is refused, with
    // the number of the line that it ends.
    QTest::newRow("lone CR at the end")
        << QByteArray("a = 1\nb = 2\r") << "line 2: a carriage return without a line feed ends the file";
    // The first closing brace ends an inline table even when it stands in quotes. What remains of
    // the line, a quote and a brace, is then text after the value.
    QTest::newRow("quoted brace closes inline table")
        << QByteArray("x = { a = \"}\" }\n") << "line 1: unexpected text after the value";
}

// Besides the message, a refused text must leave no partial result: rows with valid lines before
// the fault, such as "table twice", would otherwise show their first entries or tables here.
void TestToml::parseErrors()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);

    TomlDocument doc;
    QString error;
    QVERIFY(!doc.parse(bytes, &error));
    QCOMPARE(error, message);
    QVERIFY(doc.lines().isEmpty());
    QVERIFY(doc.entries.isEmpty());
    QVERIFY(doc.tables.isEmpty());
}

// Starts from a document with a byte-order mark, CR LF and a table, so that each field differs
// from its default before the failing parse. A failed parse() empties the document, whereas a
// failed edit keeps it, see failedReparseKeepsDocument().
void TestToml::failedParseDropsPreviousContents()
{
    TomlDocument doc;
    QVERIFY(doc.parse("\xEF\xBB\xBF[t]\r\na = 1\r\n"));
    QVERIFY(!doc.parse("a = 1\na = 2\n"));
    QVERIFY(doc.lines().isEmpty());
    QVERIFY(doc.entries.isEmpty());
    QVERIFY(doc.tables.isEmpty());
    QVERIFY(!doc.hasBom);
    QCOMPARE(doc.newline, QStringLiteral("\n"));
}

// Checks the positions of a value with comments and an empty line between its elements. The
// comments must not add elements, and they must not be lost from the raw text either.
void TestToml::multiLineArrayPositions()
{
    const QByteArray text = "# head\n"
                            "[t]\n"
                            "  list = [ # opening\n"
                            "    1, # one\n"
                            "\n"
                            "    # between\n"
                            "    2,\n"
                            "  ]   # after\n"
                            "next = 3\n";
    TomlDocument doc;
    QString error;
    QVERIFY2(doc.parse(text, &error), qPrintable(error));
    QCOMPARE(doc.entries.size(), 2);
    const TomlEntry &list = doc.entries.at(0);
    QCOMPARE(list.table, QStringLiteral("t"));
    QCOMPARE(list.key, QStringLiteral("list"));
    QCOMPARE(list.value, QVariant(QVariantList{qll(1), qll(2)}));
    // Lines count from 0: "# head" is 0, the header 1, and the array runs from 2 to the line of
    // its closing bracket, 7. Column 9 is the bracket itself: two blanks, four letters, a blank,
    // the equals sign and another blank come before it.
    QCOMPARE(list.firstLine, 2);
    QCOMPARE(list.lastLine, 7);
    QCOMPARE(list.valueColumn, 9);
    // The raw value runs from the opening to the closing bracket across lines, with inner comments
    // and indentation as they were. The comment after the closing bracket is outside it.
    QCOMPARE(doc.rawValue(list), QStringLiteral("[ # opening\n    1, # one\n\n    # between\n    2,\n  ]"));
    QCOMPARE(doc.entries.at(1).firstLine, 8);
    QCOMPARE(doc.tables.size(), 1);
    QCOMPARE(doc.tables.at(0).headerLine, 1);
}

void TestToml::oneLinePositions_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("rawValue");
    QTest::addColumn<int>("valueColumn");

    // The column counts from 0: two blanks, "key", three blanks, the equals sign at 8 and three
    // more blanks put the value at 12. The blanks before the comment are not part of the raw
    // value.
    QTest::newRow("spaced with comment") << QByteArray("  key   =   1_000   # note") << "1_000" << 12;
    QTest::newRow("tight") << QByteArray("key=\"v\"#c") << "\"v\"" << 4;
    QTest::newRow("tab before comment") << QByteArray("key = 'v'\t# c") << "'v'" << 6;
    QTest::newRow("inline table") << QByteArray("key = {a = 1} ") << "{a = 1}" << 6;
    // Columns count characters of the QString, not bytes of the file: the two non-ASCII letters
    // take two bytes each in UTF-8, so a byte offset would be 12 instead of 10.
    QTest::newRow("non-ASCII before value") << QByteArray("\"größe\" = [ 1 ]") << "[ 1 ]" << 10;
}

void TestToml::oneLinePositions()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, rawValue);
    QFETCH(int, valueColumn);

    TomlDocument doc;
    QString error;
    QVERIFY2(doc.parse("# c\n" + line + "\n", &error), qPrintable(error));
    QCOMPARE(doc.entries.size(), 1);
    const TomlEntry &entry = doc.entries.at(0);
    QCOMPARE(doc.rawValue(entry), rawValue);
    QCOMPARE(entry.valueColumn, valueColumn);
    QCOMPARE(entry.firstLine, 1);
    QCOMPARE(entry.lastLine, 1);
    // Takes the text at the recorded column from the line itself. This ties valueColumn to
    // rawValue() by the property that an edit of the value in place depends on.
    QCOMPARE(doc.lines().at(1).mid(entry.valueColumn, rawValue.size()), rawValue);
}

void TestToml::keysAndTables_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("tablePieces");
    QTest::addColumn<QStringList>("keyPieces");

    QTest::newRow("bare") << QByteArray("a = 1\n") << QStringList() << QStringList{"a"};
    QTest::newRow("quoted with a dot") << QByteArray("\"a.b\" = 1\n") << QStringList() << QStringList{"a.b"};
    QTest::newRow("literal with a dot") << QByteArray("'a.b' = 1\n") << QStringList() << QStringList{"a.b"};
    QTest::newRow("escaped dot") << QByteArray("\"a\\u002Eb\" = 1\n") << QStringList() << QStringList{"a.b"};
    QTest::newRow("dotted with blanks")
        << QByteArray("a . b = 1\n") << QStringList() << QStringList{"a", "b"};
    QTest::newRow("quoted piece of a dotted key")
        << QByteArray("\"a.b\".c = 1\n") << QStringList() << QStringList{"a.b", "c"};
    QTest::newRow("escaped piece") << QByteArray("\"a\\u0062\" = 1\n") << QStringList() << QStringList{"ab"};
    // An empty quoted key is a name with one empty piece, which is not the same as no pieces at
    // all.
    QTest::newRow("empty quoted") << QByteArray("'' = 1\n") << QStringList() << QStringList{""};
    QTest::newRow("dotted header") << QByteArray("[ \"x y\" . z ]\n p . 'q r' . s = 1\n")
                                   << QStringList{"x y", "z"} << QStringList{"p", "q r", "s"};
    QTest::newRow("quoted header with a dot")
        << QByteArray("[\"x.y\"]\nk = 1\n") << QStringList{"x.y"} << QStringList{"k"};
}

// Follows a name in both directions: the pieces have to come back from the stored text, and the
// stored text has to be what tomlKeyText() makes of those pieces.
void TestToml::keysAndTables()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, tablePieces);
    QFETCH(QStringList, keyPieces);

    TomlDocument doc;
    QString error;
    QVERIFY2(doc.parse(text, &error), qPrintable(error));
    QCOMPARE(doc.entries.size(), 1);
    const TomlEntry &entry = doc.entries.constFirst();
    QCOMPARE(entry.tablePieces(), tablePieces);
    QCOMPARE(entry.keyPieces(), keyPieces);
    // Kept once, as written, and told apart exactly by that text.
    QCOMPARE(entry.table, tomlKeyText(tablePieces));
    QCOMPARE(entry.key, tomlKeyText(keyPieces));
    QCOMPARE(doc.indexOf(tablePieces, keyPieces), 0);
    // The root is not listed among the tables, so a text without a header has an empty list, and
    // its entry an empty list of table pieces.
    QCOMPARE(doc.tables.isEmpty() ? QStringList() : doc.tables.constFirst().pieces(), tablePieces);
}

void TestToml::namesComparedAsWritten_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("name");
    QTest::addColumn<int>("named");    // the entry entryNamed finds, -1 for none
    QTest::addColumn<int>("defining"); // the entry entryDefiningTable finds, -1 for none

    // Names are kept as TOML writes them: a quote, a backslash or a dot inside a piece, and a
    // name that only starts like another, must not pass for another name or a table above one.
    const QByteArray quoteAndDot = "\"a\\\".b\".c = 1\n";
    // The key is written "a\".b".c, with the pieces a".b and c. As a table name the first piece
    // finds nothing by entryNamed(), but the entry defines that table, because the dotted key puts
    // c inside it.
    QTest::newRow("piece holding a quote and a dot, as the table")
        << quoteAndDot << QStringList{"a\".b"} << -1 << 0;
    // For its full name an entry is found both ways: a value that bears the name of a table stands
    // in the way of a header just as a key inside the table does.
    QTest::newRow("piece holding a quote and a dot, whole name")
        << quoteAndDot << QStringList{"a\".b", "c"} << 0 << 0;
    // Splitting the stored text at the dot within the quotes would yield these two pieces. The
    // escaped quote before that dot does not close the piece, so nothing may match.
    QTest::newRow("the same characters in other pieces")
        << quoteAndDot << QStringList{"a\"", "b"} << -1 << -1;
    // The piece is a followed by one backslash, written as two. The quote after them does close
    // the piece: whether a quote is escaped depends on the whole run of backslashes before it.
    QTest::newRow("piece ending in a backslash")
        << QByteArray("\"a\\\\\".b = 1\n") << QStringList{"a\\"} << -1 << 0;
    QTest::newRow("two backslashes are another piece")
        << QByteArray("\"a\\\\\".b = 1\n") << QStringList{"a\\\\"} << -1 << -1;
    QTest::newRow("a name that only starts like the table")
        << QByteArray("ab.c = 1\n") << QStringList{"a"} << -1 << -1;
    QTest::newRow("quoted header read as the bare name")
        << QByteArray("[\"x\"]\nk = 1\n") << QStringList{"x", "k"} << 0 << 0;
    // The table [x] has a header already, so its own keys do not count as defining it without one.
    QTest::newRow("a key of the table itself defines nothing above it")
        << QByteArray("[x]\n\"y.z\" = 1\n") << QStringList{"x"} << -1 << -1;
    QTest::newRow("quoted key with a dot under a header")
        << QByteArray("[x]\n\"y.z\" = 1\n") << QStringList{"x", "y.z"} << 0 << 0;
    // The dot in "y.z" is a character of the key, so no table x.y comes into being.
    QTest::newRow("nor its dotted reading")
        << QByteArray("[x]\n\"y.z\" = 1\n") << QStringList{"x", "y"} << -1 << -1;
}

void TestToml::namesComparedAsWritten()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, name);
    QFETCH(int, named);
    QFETCH(int, defining);

    TomlDocument doc;
    QString error;
    QVERIFY2(doc.parse(text, &error), qPrintable(error));
    // Turns a pointer into the entry list into its index by subtraction. constData() matters:
    // data() could detach the list and move it to another buffer, and the pointer would then
    // belong to neither.
    const auto indexOf = [&doc](const TomlEntry *entry) {
        return entry ? int(entry - doc.entries.constData()) : -1;
    };
    QCOMPARE(indexOf(doc.entryNamed(name)), named);
    QCOMPARE(indexOf(doc.entryDefiningTable(name)), defining);
    // The pieces come back from the kept text as the file's own.
    for (const TomlEntry &entry : std::as_const(doc.entries)) {
        QCOMPARE(tomlKeyText(entry.tablePieces()), entry.table);
        QCOMPARE(tomlKeyText(entry.keyPieces()), entry.key);
    }
}

// A large file's index holds each table's name once, whatever the number of its keys.
void TestToml::entriesShareTheirTablesName()
{
    TomlDocument doc;
    QString error;
    QVERIFY2(doc.parse("[Display]\na = 1\nb = 2\n[\"x.y\" . z]\nc = 3\nd.e = 4\n", &error),
             qPrintable(error));
    QCOMPARE(doc.entries.size(), 4);
    QCOMPARE(doc.tables.size(), 2);
    // Compares the addresses of the characters, not their text: equal addresses prove that the
    // strings share one buffer. Two entries belong to each table, so i / 2 maps entries 0 and 1 to
    // table 0, and 2 and 3 to table 1.
    for (int i = 0; i < doc.entries.size(); ++i)
        QCOMPARE(doc.entries.at(i).table.constData(), doc.tables.at(i / 2).name.constData());
    // The blanks around the dot are gone from the stored name. The quotes of "x.y" stay because
    // without them the name would read as three pieces.
    QCOMPARE(doc.tables.at(1).name, QStringLiteral("\"x.y\".z"));
}

// Runs the lookups first and then edits the same document, so the later expectations build on the
// earlier edits.
void TestToml::quotedDotIsPartOfOneKey()
{
    // The game reads a quoted piece as one key: these are four entries, none of them another's.
    TomlDocument doc;
    QString error;
    QVERIFY2(doc.parse("a.b = 1\n\"a.b\" = 2\n\"Display.width\" = 1234\n[a]\n\"b.c\" = 3\n", &error),
             qPrintable(error));
    QCOMPARE(doc.entries.size(), 4);
    // A name given as one string is one piece. This finds the quoted key with the value 2; the
    // dotted key a.b, with the value 1, needs its pieces passed as a list.
    QCOMPARE(doc.value("", "a.b"), qll(2));
    QCOMPARE(doc.value("a", "b.c"), qll(3));
    QCOMPARE(doc.indexOf(QStringList(), QStringList{"a", "b"}), 0);
    // "Display.width" in quotes is a single root key. It must neither answer to the two pieces nor
    // count as defining a table Display, or the new header further down would be refused.
    QVERIFY(!doc.entryNamed({"Display", "width"}));
    QVERIFY(!doc.entryDefiningTable({"Display"}));
    QCOMPARE(doc.entryNamed({"Display.width"}), &doc.entries.at(2));
    // A full name says nothing of where the table ends and the key begins; here both pieces come
    // from a dotted root key, in the next line one is the header and the other the key.
    QCOMPARE(doc.entryNamed({"a", "b"}), &doc.entries.at(0));
    QCOMPARE(doc.entryNamed({"a", "b.c"}), &doc.entries.at(3));
    QVERIFY(!doc.entryNamed({"a", "b", "c"}));

    // An edit of the one finds that one, and a new table of that name is free to have a header.
    QVERIFY2(doc.setValue("", "a.b", 5, &error), qPrintable(error));
    QVERIFY2(doc.setValue("Display", "width", 1920, &error), qPrintable(error));
    // The edit hits the quoted key and leaves the dotted one at 1. The new table goes to the end
    // behind an empty line, although a key that looks like its content is already in the file.
    QCOMPARE(doc.toByteArray(),
             QByteArray("a.b = 1\n\"a.b\" = 5\n\"Display.width\" = 1234\n[a]\n\"b.c\" = 3\n\n[Display]\n"
                        "width = 1920\n"));
    // After the removal the dotted key has to be left, and it now has to be the first entry.
    QVERIFY2(doc.remove("", "a.b", &error), qPrintable(error));
    QCOMPARE(doc.value(QString(), QStringLiteral("a.b")), QVariant());
    QCOMPARE(doc.entries.constFirst().keyPieces(), (QStringList{"a", "b"}));
}

// Table and key names are matched with regard to case. A missing key gives the fallback passed in,
// or an invalid QVariant when there is none.
void TestToml::lookups()
{
    TomlDocument doc;
    QVERIFY(doc.parse("a = 1\n[T]\na = 2\n"));
    QCOMPARE(doc.indexOf("", "a"), 0);
    QCOMPARE(doc.indexOf("T", "a"), 1);
    QCOMPARE(doc.indexOf("t", "a"), -1);
    QCOMPARE(doc.indexOf("T", "A"), -1);
    QVERIFY(doc.contains("T", "a"));
    QVERIFY(!doc.contains("", "b"));
    QCOMPARE(doc.value("T", "b", QStringLiteral("fallback")), QVariant(QStringLiteral("fallback")));
    QVERIFY(!doc.value("T", "b").isValid());
}

void TestToml::lookupsByFullName_data()
{
    QTest::addColumn<QString>("name"); // pieces joined with "."
    QTest::addColumn<int>("line");     // 1-based; 0 when no entry has the name
    QTest::addColumn<QVariant>("value");

    // The names are split at each dot, and the rows differ in where the split between table and
    // key falls in the file: no table, [t] or [t.x].
    QTest::newRow("dotted root key") << "Display.width" << 1 << QVariant(qll(1920));
    QTest::newRow("key under a header") << "t.w" << 5 << QVariant(qll(3));
    QTest::newRow("dotted key under a header") << "t.u.v" << 4 << QVariant(qll(2));
    QTest::newRow("key under a dotted header") << "t.x.y" << 7 << QVariant(qll(4));
    QTest::newRow("inline table itself") << "a" << 2 << QVariant(QStringLiteral("{ b = 1 }"));
    // The table a has an entry of its own with the whole inline text as its value, but nothing is
    // recorded for the b inside it.
    QTest::newRow("key inside an inline table") << "a.b" << 0 << QVariant();
    // Tables are not entries, whether dotted keys or a header brought them into being. A full name
    // finds something only where a value was written.
    QTest::newRow("table of dotted keys") << "Display" << 0 << QVariant();
    QTest::newRow("table of a header") << "t.x" << 0 << QVariant();
    QTest::newRow("a name's beginning only") << "Display.widt" << 0 << QVariant();
    QTest::newRow("a longer name") << "t.ww" << 0 << QVariant();
}

void TestToml::lookupsByFullName()
{
    QFETCH(QString, name);
    QFETCH(int, line);
    QFETCH(QVariant, value);

    TomlDocument doc;
    QVERIFY(doc.parse("Display.width = 1920\na = { b = 1 }\n[t]\nu.v = 2\nw = 3\n[t.x]\ny = 4\n"));
    const TomlEntry *entry = doc.entryNamed(name.split(u'.'));
    // The entry counts lines from 0 and the rows from 1, which leaves 0 free to say that no entry
    // was found.
    QCOMPARE(entry ? entry->firstLine + 1 : 0, line);
    if (entry)
        QCOMPARE(entry->value, value);
}

namespace {

// The realistic settings file with each kind of line end and byte-order mark, as rows "bytes".
void addSettingsFileRows()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray bom("\xEF\xBB\xBF");
    const QByteArray lf = fixture(QStringLiteral("settings.toml"));
    QByteArray crlf = lf;
    // This relies on the fixture having plain LF ends: an existing CR LF would become CR CR LF.
    // crlf is a separate copy, so lf keeps its bytes for the other rows.
    crlf.replace("\n", "\r\n");
    QTest::newRow("LF") << lf;
    QTest::newRow("BOM and CR LF") << bom + crlf;
    QTest::newRow("repeated BOM") << bom + bom + lf;
}

// What stands at the path before the read: a file with the row's bytes, nothing, or a named pipe.
enum class FileKind { Regular, Missing, Fifo };

// "a = 1", then a comment that fills the file up to size bytes; its last character is a
// two-byte one, so that a head cut one byte short ends inside it.
QByteArray paddedDocument(qsizetype size)
{
    // The head is 7 bytes and the tail 3, so size - 10 fill bytes make the total exact; size must
    // be at least 10. The exact total is what lets the rows stand right at the limit and one byte
    // beyond it.
    QByteArray bytes = "a = 1\n#";
    bytes += QByteArray(size - bytes.size() - 3, 'x');
    bytes += "\xC3\xA9\n";
    return bytes;
}

} // namespace

void TestToml::readsFiles_data()
{
    QTest::addColumn<FileKind>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TomlFileLimit>("limit");
    QTest::addColumn<QString>("error"); // empty: the file reads and a is 1

    const auto refuse = TomlFileLimit::Refuse;
    QTest::newRow("regular") << FileKind::Regular << QByteArray("a = 1\n") << refuse << QString();
    // The limit is inclusive: a file of exactly maxTomlFileSize bytes still reads, and the next
    // row shows that a single byte more is refused.
    QTest::newRow("exactly the limit")
        << FileKind::Regular << paddedDocument(maxTomlFileSize) << refuse << QString();
    QTest::newRow("one byte over the limit") << FileKind::Regular << paddedDocument(maxTomlFileSize + 1)
                                             << refuse << "the file is larger than 4 MiB";
    // The same bytes as in the row before, but with ReadHead the size is no error. The key a
    // stands on the first line, so it is within the head.
    QTest::newRow("head of a larger file")
        << FileKind::Regular << paddedDocument(maxTomlFileSize + 1) << TomlFileLimit::ReadHead << QString();
    QTest::newRow("not TOML") << FileKind::Regular << QByteArray("a = 1 2\n") << refuse
                              << "line 1: unexpected text after the value";
    // The system's reason keeps its error number, as the message reaches logs. Nothing is created
    // at the path for this row.
    QTest::newRow("missing") << FileKind::Missing << QByteArray() << refuse
                             << "no such file or folder (errno 2)";
#ifdef Q_OS_UNIX
    // Opening a FIFO waits for a writer: it must be refused before it is opened.
    QTest::newRow("FIFO") << FileKind::Fifo << QByteArray() << refuse << "it is not a regular file";
#endif
}

void TestToml::readsFiles()
{
    QFETCH(FileKind, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(TomlFileLimit, limit);
    QFETCH(QString, error);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("settings.toml"));
    if (kind == FileKind::Regular) {
        // The file object lives in this block alone: its destructor closes the file and writes out
        // what is still buffered before readTomlFile() opens the same path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
#ifdef Q_OS_UNIX
    if (kind == FileKind::Fifo)
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif

    TomlDocument doc;
    QString actual;
    const bool ok = readTomlFile(path, doc, &actual, limit);
    // The message is compared before the result, so that a failing row prints the unexpected
    // reason. A successful read must leave the message empty.
    QCOMPARE(actual, error);
    QCOMPARE(ok, error.isEmpty());
    if (ok)
        QCOMPARE(doc.value(QString(), QStringLiteral("a")), qll(1));
}

namespace {

// Where the faulty text comes from. Faults of the file itself, its absence or its size, cannot be
// produced by handing bytes to parse().
enum class ReadFrom { Bytes, File, MissingFile };

// Each fault twice: as the English text that logs keep, and as the Russian phrase that a Russian
// sentence takes in. names: what the Russian phrase quotes from the file or the system.
void addErrorRows(const char *row, ReadFrom from, const QByteArray &bytes, TomlErrorKind kind,
                  const QString &english, const QString &russian, const QStringList &names = {})
{
    // QTest::addRow formats the row name as printf does, so the one description gives two distinct
    // names, and a failure tells which language broke.
    QTest::addRow("%s, English", row) << from << bytes << kind << false << english << names;
    QTest::addRow("%s, Russian", row) << from << bytes << kind << true << russian << names;
}

void addErrorRows(const char *row, const QByteArray &bytes, TomlErrorKind kind, const QString &english,
                  const QString &russian, const QStringList &names = {})
{
    // Most faults lie in the text itself, so this overload fills in ReadFrom::Bytes for them.
    addErrorRows(row, ReadFrom::Bytes, bytes, kind, english, russian, names);
}

} // namespace

void TestToml::errorsInBothLanguages_data()
{
    QTest::addColumn<ReadFrom>("from");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TomlErrorKind>("kind");
    QTest::addColumn<bool>("russian");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");

    using K = TomlErrorKind;
    addErrorRows("missing file", ReadFrom::MissingFile, {}, K::Unreadable, "no such file or folder (errno 2)",
                 "нет такого файла или папки (код ошибки 2)");
    addErrorRows("larger than the limit", ReadFrom::File, paddedDocument(maxTomlFileSize + 1),
                 K::LargerThanLimit, "the file is larger than 4 MiB", "файл больше 4 МиБ");
    // The Russian phrase keeps the name of the encoding in Latin letters, so it has to be listed
    // among the names, or the search for English words would find it.
    addErrorRows("not UTF-8", "a = \"\xFF\"\n", K::NotUtf8, "the file is not UTF-8 text",
                 "файл — не текст в кодировке «UTF-8»", {"«UTF-8»"});
    addErrorRows("lone CR at the end", "a = 1\r", K::CarriageReturnEndsFile,
                 "line 1: a carriage return without a line feed ends the file",
                 "строка 1: файл кончается символом возврата каретки без перевода строки");
    addErrorRows("array of tables", "a = 1\n[[t]]\n", K::ArrayOfTables,
                 "line 2: arrays of tables are not supported", "строка 2: массивы таблиц не поддерживаются");
    addErrorRows("header without ]", "[a b]\n", K::ClosingBracketExpected, "line 1: ']' expected",
                 "строка 1: ожидается «]»");
    // The name is listed without its brackets and quotes, since the check looks for letters alone.
    // The phrase itself must still show them exactly.
    addErrorRows("table twice", "[\"Display.x\"]\n[\"Display.x\"]\n", K::TableDefinedTwice,
                 "line 2: table [\"Display.x\"] defined twice",
                 "строка 2: таблица [\"Display.x\"] задана дважды", {"Display.x"});
    addErrorRows("no =", "volume 1\n", K::EqualsSignExpected, "line 1: '=' expected after \"volume\"",
                 "строка 1: после «volume» ожидается «=»", {"volume"});
    addErrorRows("root key twice", "width = 1\nmysteryKey = 1\nmysteryKey = 2\n", K::KeyDefinedTwiceAtRoot,
                 "line 3: key mysteryKey defined twice at the root",
                 "строка 3: ключ mysteryKey задан дважды в корне файла", {"mysteryKey"});
    // The second key is written with apostrophes, but both sentences show it in double quotes: the
    // message is made from the stored name and not from the line.
    addErrorRows("key twice in a table", "[Display]\n\"a.b\" = 1\n'a.b' = 2\n", K::KeyDefinedTwiceInTable,
                 "line 3: key \"a.b\" defined twice in [Display]",
                 "строка 3: ключ \"a.b\" задан дважды в таблице [Display]", {"a.b", "Display"});
    addErrorRows("second token", "x = 1 2\n", K::TextAfterValue, "line 1: unexpected text after the value",
                 "строка 1: лишний текст после значения");
    addErrorRows("no key", "= 1\n", K::KeyExpected, "line 1: a key expected", "строка 1: ожидается ключ");
    addErrorRows("no value", "x =\n", K::ValueExpected, "line 1: a value expected",
                 "строка 1: ожидается значение");
    addErrorRows("unknown value", "x = True\n", K::UnknownValue, "line 1: unknown value \"True\"",
                 "строка 1: неизвестное значение «True»", {"True"});
    addErrorRows("unterminated string", "x = \"abc\n", K::UnterminatedString, "line 1: unterminated string",
                 "строка 1: текст в кавычках не закрыт");
    // The refused character is itself a Latin letter and is quoted in both languages, so it counts
    // as a name here.
    addErrorRows("bad escape", "x = \"a\\qb\"\n", K::BadEscape, "line 1: bad escape \\q",
                 "строка 1: недопустимая управляющая последовательность \\q", {"q"});
    addErrorRows("short u escape", "x = \"\\u12\"\n", K::BadUnicodeEscape, "line 1: bad \\u escape",
                 "строка 1: недопустимый код символа после обратной косой черты");
    addErrorRows("unterminated literal", "\n\nx = 'abc\n", K::UnterminatedLiteralString,
                 "line 3: unterminated literal string", "строка 3: текст в апострофах не закрыт");
    addErrorRows("unterminated multi-line", "x = \"\"\"\nabc\n", K::UnterminatedMultilineString,
                 "line 3: unterminated multi-line string", "строка 3: многострочный текст не закрыт");
    addErrorRows("unterminated array", "x = [1,\n", K::UnterminatedArray, "line 2: unterminated array",
                 "строка 2: массив не закрыт");
    addErrorRows("101 nested arrays", "x = " + QByteArray(101, '['), K::ArraysNestedTooDeep,
                 "line 1: arrays nested deeper than 100 levels",
                 "строка 1: массивы вложены глубже 100 уровней");
    addErrorRows("array without comma", "x = [1 2]\n", K::CommaOrBracketExpected,
                 "line 1: ',' or ']' expected in an array", "строка 1: в массиве ожидается «,» или «]»");
    addErrorRows("unterminated inline table", "x = { a = 1\n", K::UnterminatedInlineTable,
                 "line 1: unterminated inline table", "строка 1: встроенная таблица не закрыта");
}

// The fault comes as its kind, and each language's sentence is made from it: a Russian one holds
// no English word, only the names that it quotes.
void TestToml::errorsInBothLanguages()
{
    QFETCH(ReadFrom, from);
    QFETCH(QByteArray, bytes);
    QFETCH(TomlErrorKind, kind);
    QFETCH(bool, russian);
    QFETCH(QString, text);
    QFETCH(QStringList, names);

    TomlDocument doc;
    // parse() and readTomlFile() also take a TomlError in place of the QString used elsewhere. The
    // same object then yields both languages, which is why the kind can be checked apart from the
    // wording.
    TomlError error;
    if (from == ReadFrom::Bytes) {
        QVERIFY(!doc.parse(bytes, &error));
    } else {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("settings.toml"));
        if (from == ReadFrom::File) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), bytes.size());
        }
        QVERIFY(!readTomlFile(path, doc, &error));
    }
    QCOMPARE(error.kind, kind);
    QCOMPARE(error.text(russian), text);
    if (russian) {
        // Takes the quoted names out of the sentence and then looks for Latin letters in what is
        // left. An untranslated word fails the row; digits and punctuation are allowed.
        QString rest = text;
        for (const QString &name : std::as_const(names))
            rest.remove(name);
        QVERIFY2(!rest.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(rest));
    }
}

// Each row gives the complete bytes before and after one edit, so changes anywhere else in the
// file would show. An empty table name means the root.
void TestToml::setValueText_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("after");

    const QVariant one = 1;
    // For a value on one line just its own characters are replaced. The blanks around the equals
    // sign and before the comment stay, even though the new value is longer.
    QTest::newRow("keeps spacing and comment") << QByteArray("a   =  1   # c\n") << ""
                                               << "a" << QVariant(22) << QByteArray("a   =  22   # c\n");
    QTest::newRow("underscores rewritten") << QByteArray("n = 1_000\n") << ""
                                           << "n" << QVariant(1000) << QByteArray("n = 1000\n");
    // The value already is 255 and is still written again, in decimal: setValue() does not skip a
    // value that equals the old one, and the notation of the old one is not carried over.
    QTest::newRow("same hex value rewritten") << QByteArray("[t]\nh = 0xFF #x\n") << "t"
                                              << "h" << QVariant(255) << QByteArray("[t]\nh = 255 #x\n");
    QTest::newRow("literal becomes basic") << QByteArray("s = 'lit'\n") << ""
                                           << "s" << QVariant("lit") << QByteArray("s = \"lit\"\n");
    QTest::newRow("quoted key kept") << QByteArray("'my key'=\"a\"\n") << ""
                                     << "my key" << QVariant(true) << QByteArray("'my key'=true\n");
    // A value across several lines makes way for a whole new line. The indentation before the key
    // is kept, but the comments inside the array and behind its closing bracket go with the old
    // lines.
    QTest::newRow("multi-line collapses")
        << QByteArray("[t]\n\t  arr = [ # c\n    1,\n  ] # end\nz = 0\n") << "t"
        << "arr" << QVariant(5) << QByteArray("[t]\n\t  arr = 5\nz = 0\n");
    // Because the line is written anew, the key is too, and it loses quotes it does not need. In
    // the one-line row "quoted key kept" the key's own text is never touched.
    QTest::newRow("multi-line key rewritten") << QByteArray("[t]\n  'k' = \"\"\"\nx\n\"\"\"\n") << "t"
                                              << "k" << QVariant("y") << QByteArray("[t]\n  k = \"y\"\n");
    // A new root key goes after the last line of the last root entry, here the second line of an
    // array. It has to stay above the first header, since below it the key would belong to that
    // table.
    QTest::newRow("root after last root entry")
        << QByteArray("a = 1\nb = [\n2]\n\n[t]\nc = 3\n") << ""
        << "x" << one << QByteArray("a = 1\nb = [\n2]\nx = 1\n\n[t]\nc = 3\n");
    // Without a root entry to follow, the key goes before the first header, and an empty line is
    // added to keep the two apart.
    QTest::newRow("root before earliest header")
        << QByteArray("# one\n# two\n[t]\nc = 3\n[u]\n") << ""
        << "x" << one << QByteArray("# one\n# two\nx = 1\n\n[t]\nc = 3\n[u]\n");
    // With neither entries nor headers the key goes after the last line that is not blank, so the
    // empty line at the end of the file stays at the end.
    QTest::newRow("root without headers, blank end") << QByteArray("# c\n\n") << ""
                                                     << "x" << one << QByteArray("# c\nx = 1\n\n");
    QTest::newRow("root without headers") << QByteArray("# c\n") << ""
                                          << "x" << one << QByteArray("# c\nx = 1\n");
    QTest::newRow("root in empty document") << QByteArray() << ""
                                            << "x" << one << QByteArray("x = 1\n");
    QTest::newRow("after table's last entry")
        << QByteArray("[t]\na = 1\nb = [\n  2,\n]\n\n# later\n[u]\nc = 2\n") << "t"
        << "x" << one << QByteArray("[t]\na = 1\nb = [\n  2,\n]\nx = 1\n\n# later\n[u]\nc = 2\n");
    // A table without entries gets the key directly below its header, ahead of any comment, as
    // that comment may belong to what follows.
    QTest::newRow("right after empty table's header") << QByteArray("[t]\n# c\n\n[u]\n") << "t"
                                                      << "x" << one << QByteArray("[t]\nx = 1\n# c\n\n[u]\n");
    QTest::newRow("missing table") << QByteArray("a = 1\n") << "t"
                                   << "x" << one << QByteArray("a = 1\n\n[t]\nx = 1\n");
    // A last line of nothing but blanks already separates the new header, so no second one is
    // added. In an empty document there is nothing to separate, and the header comes first.
    QTest::newRow("missing table, blank end") << QByteArray("a = 1\n  \n") << "t"
                                              << "x" << one << QByteArray("a = 1\n  \n[t]\nx = 1\n");
    QTest::newRow("missing table, empty document") << QByteArray() << "t"
                                                   << "x" << one << QByteArray("[t]\nx = 1\n");
    // Given as one string, "a.b" is a single piece. Its quotes are needed: [a.b] would define a
    // table b within a.
    QTest::newRow("names quoted") << QByteArray() << "a.b"
                                  << "my key" << one << QByteArray("[\"a.b\"]\n\"my key\" = 1\n");
    QTest::newRow("non-ASCII quoted")
        << QByteArray("# c\n") << "größe"
        << "ключ" << QVariant("é") << QByteArray("# c\n\n[\"größe\"]\n\"ключ\" = \"é\"\n");
    // [t.u] brings t into being only as a parent, and TOML still allows one header for it. The
    // refusals in setValueNeverDefinesATableTwice_data() concern keys that define the table.
    QTest::newRow("table above a header's table") << QByteArray("[t.u]\nc = 1\n") << "t"
                                                  << "x" << one << QByteArray("[t.u]\nc = 1\n\n[t]\nx = 1\n");
    QTest::newRow("table of a dotted key elsewhere") << QByteArray("u.t = 1\n") << "t"
                                                     << "x" << one << QByteArray("u.t = 1\n\n[t]\nx = 1\n");
    // Joined without their separators, Disp and lay would spell Display, and Displayed begins with
    // it. Neither may be taken for the table Display.
    QTest::newRow("names that only begin alike")
        << QByteArray("Displayed = 1\n[Disp]\nlay.x = 1\n") << "Display"
        << "x" << one << QByteArray("Displayed = 1\n[Disp]\nlay.x = 1\n\n[Display]\nx = 1\n");
    QTest::newRow("quoted key with a dot found") << QByteArray("\"a.b\" = 1\n") << ""
                                                 << "a.b" << QVariant(2) << QByteArray("\"a.b\" = 2\n");
    QTest::newRow("dotted key is another key")
        << QByteArray("a.b = 1\n") << ""
        << "a.b" << QVariant(2) << QByteArray("a.b = 1\n\"a.b\" = 2\n");
    // The added line takes the file's CR LF. As a root key it goes behind the last root entry and
    // therefore above the closing comment.
    QTest::newRow("BOM and CR LF kept") << QByteArray("\xEF\xBB\xBF"
                                                      "a = 1\r\n# c\r\n")
                                        << ""
                                        << "b" << one
                                        << QByteArray("\xEF\xBB\xBF"
                                                      "a = 1\r\nb = 1\r\n# c\r\n");
    // Writing ends the last line even where the file did not.
    QTest::newRow("final line end added") << QByteArray("a = 1") << ""
                                          << "a" << QVariant(2) << QByteArray("a = 2\n");
}

void TestToml::setValueText()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QByteArray, after);

    TomlDocument doc;
    QString error;
    QVERIFY2(doc.parse(before, &error), qPrintable(error));
    QVERIFY2(doc.setValue(table, key, value, &error), qPrintable(error));
    QCOMPARE(doc.toByteArray(), after);
    QVERIFY(doc.contains(table, key));

    // An edit updates the index as well as the text. Reading the expected bytes afresh and
    // comparing the number of entries catches an index that kept a replaced entry or counted a new
    // one twice.
    TomlDocument reread;
    QVERIFY2(reread.parse(after, &error), qPrintable(error));
    QCOMPARE(doc.entries.size(), reread.entries.size());
}

void TestToml::setValueNeverDefinesATableTwice_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("error");

    QTest::newRow("dotted root keys")
        << QByteArray("# mine\nDisplay.width = 1920\n") << "Display"
        << "line 2: [Display] is set by \"Display.width\" there, without a header; a header would define it "
           "twice";
    QTest::newRow("inline table") << QByteArray("Display = { width = 1920, showFps = false }\n") << "Display"
                                  << "line 1: [Display] is set by \"Display\" there, without a header; a "
                                     "header would define it twice";
    // The name holds a plain number and no table at all, but a header of the same name is just as
    // impossible and is refused with the same words.
    QTest::newRow("a value of the table's name") << QByteArray("t = 5\n") << "t"
                                                 << "line 1: [t] is set by \"t\" there, without a header; a "
                                                    "header would define it twice";
    QTest::newRow("dotted key under a header")
        << QByteArray("[a]\nb.c = 1\n") << "a.b"
        << "line 2: [a.b] is set by \"b.c\" there, without a header; a header would define it twice";
    QTest::newRow("quoted piece of a dotted root key")
        << QByteArray("\"Display\".width = 1920\n") << "Display"
        << "line 1: [Display] is set by \"Display.width\" there, without a header; a header would define it "
           "twice";
    QTest::newRow("the earliest of two tables above")
        << QByteArray("[a.b]\nc.d = 1\n[a]\nb.c.e = 2\n") << "a.b.c"
        << "line 2: [a.b.c] is set by \"c.d\" there, without a header; a header would define it twice";
    QTest::newRow("a table named like the first pieces")
        << QByteArray("[a]\nx = 1\n[\"a.b\"]\nc.d = 2\n[a.b]\nc = 3\n") << "a.b.c"
        << "line 6: [a.b.c] is set by \"c\" there, without a header; a header would define it twice";
}

void TestToml::setValueNeverDefinesATableTwice()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, table);
    QFETCH(QString, error);

    // Here a dot in the row does separate pieces. setValue() with a plain string would take the
    // whole text as one quoted piece and find no conflict.
    const QStringList tablePieces = table.split(u'.');
    TomlDocument doc;
    QVERIFY(doc.parse(text));
    QVERIFY(doc.entryDefiningTable(tablePieces));
    QString reason;
    QVERIFY(!doc.setValue(tablePieces, {QStringLiteral("height")}, 1440, &reason));
    QCOMPARE(reason, error);
    // A refused edit must change neither the text nor the index; the count from a fresh read
    // checks the latter.
    QCOMPARE(doc.toByteArray(), text);
    TomlDocument fresh;
    QVERIFY(fresh.parse(text));
    QCOMPARE(doc.entries.size(), fresh.entries.size());
}

// Works on a document that was never parsed: a default one is an empty document that can be
// filled. What value() returns is what the reader made of the written text, not the variant that
// was passed in.
void TestToml::setValueReadsBackWrittenText()
{
    TomlDocument doc;
    QVERIFY(doc.setValue("", "text", QStringLiteral("12")));
    QVERIFY(doc.setValue("", "int", 7));
    QVERIFY(doc.setValue("", "double", 2.0));
    QVERIFY(doc.setValue("", "list", QVariantList{1, QStringLiteral("a")}));
    QVERIFY(doc.setValue("", "date", QDate(2024, 2, 29)));
    // The text "12" is written in quotes and so comes back as text, while the int 7 comes back as
    // a qlonglong.
    QCOMPARE(doc.value("", "text"), QVariant(QStringLiteral("12")));
    QCOMPARE(doc.value("", "int"), qll(7));
    // 2.0 has to be written with its fraction: as "2" it would come back as an integer. The line
    // itself is checked below.
    QCOMPARE(doc.value("", "double").typeId(), QMetaType::Double);
    QCOMPARE(doc.value("", "list"), QVariant(QVariantList{qll(1), QStringLiteral("a")}));
    // TOML text is the common form here: a QDate is written as a quoted string and comes back as
    // one.
    QCOMPARE(doc.value("", "date"), QVariant(QStringLiteral("2024-02-29")));
    // Each new root key goes below the one before it, so the third key set is on line index 2, and
    // its entry must record the same line.
    QCOMPARE(doc.lines().at(2), QStringLiteral("double = 2.0"));
    QCOMPARE(doc.entries.at(2).firstLine, 2);
}

void TestToml::removeText_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("after");

    // The comment on the entry's own line goes with it. The comment line above and the empty line
    // below stay.
    QTest::newRow("line with comment") << QByteArray("# keep\na = 1 # gone\n\nb = 2\n") << ""
                                       << "a" << QByteArray("# keep\n\nb = 2\n");
    // All three lines of the value go, from the key to the closing bracket, but not the comment
    // that follows.
    QTest::newRow("multi-line value") << QByteArray("[t]\nx = 0\na = [\n  1, # one\n]\n# keep\n") << "t"
                                      << "a" << QByteArray("[t]\nx = 0\n# keep\n");
    // Removing the last key does not remove its table: the header stays, ready for a later key.
    QTest::newRow("only entry keeps header") << QByteArray("[t]\na = 1\n[u]\n") << "t"
                                             << "a" << QByteArray("[t]\n[u]\n");
    QTest::newRow("last line of document") << QByteArray("\xEF\xBB\xBF"
                                                         "a = 1\r\nb = 2\r\n")
                                           << ""
                                           << "b"
                                           << QByteArray("\xEF\xBB\xBF"
                                                         "a = 1\r\n");
}

void TestToml::removeText()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QByteArray, after);

    TomlDocument doc;
    QString error;
    QVERIFY2(doc.parse(before, &error), qPrintable(error));
    QVERIFY2(doc.remove(table, key, &error), qPrintable(error));
    QCOMPARE(doc.toByteArray(), after);
    QVERIFY(!doc.contains(table, key));
}

void TestToml::removeMissingEntry()
{
    const QByteArray text = "a = 1\n[t]\nb = 2\n";
    TomlDocument doc;
    QVERIFY(doc.parse(text));
    // The message starts out filled to show that remove() clears it. An empty message with a false
    // result means that there was nothing to remove, which a caller can so tell from an edit that
    // failed.
    QString error = QStringLiteral("stale");
    QVERIFY(!doc.remove("t", "a", &error));
    QVERIFY(!doc.remove("", "b"));
    QVERIFY(error.isEmpty());
    QCOMPARE(doc.toByteArray(), text);
    QCOMPARE(doc.entries.size(), 2);
}

void TestToml::failedReparseKeepsDocument()
{
    // A value the reader refuses (nested too deeply) must leave the document as it was instead
    // of half-edited or empty (an empty document saves an empty file), wherever it would go.
    const QByteArray text = "\xEF\xBB\xBF"
                            "a = 1\r\n[t]\r\nb = [\r\n  2,\r\n]\r\n";
    TomlDocument doc;
    QVERIFY(doc.parse(text));
    // One empty list wrapped 100 times has 101 levels, one more than the reader takes. It can be
    // formatted, so the fault shows only when the written text is read back.
    QVariant deep = QVariantList();
    for (int i = 1; i <= 100; ++i)
        deep = QVariantList{deep};

    const struct
    {
        const char *table;
        const char *key;
        int line;
    } edits[] = {{"", "a", 1}, {"t", "b", 3}, {"", "new", 2}, {"t", "new", 6}, {"u", "new", 8}};
    for (const auto &edit : edits) {
        QString error;
        QVERIFY2(!doc.setValue(edit.table, edit.key, deep, &error), edit.key);
        QCOMPARE(error, QStringLiteral("line %1: arrays nested deeper than 100 levels").arg(edit.line));
        QCOMPARE(doc.toByteArray(), text);
        QCOMPARE(doc.entries.size(), 2);
        QCOMPARE(doc.tables.size(), 1);
        QCOMPARE(doc.value("", "a"), qll(1));
        QCOMPARE(doc.entries.at(1).lastLine, 4);
    }
}

void TestToml::editsTouchOnlyTheirLines()
{
    // Every edit on a realistic file changes one contiguous run of lines (within the entry it
    // replaces, or an insertion), and the result reads again with the new value.
    const QByteArray original = fixture(QStringLiteral("settings.toml"));
    TomlDocument base;
    QString error;
    QVERIFY2(base.parse(original, &error), qPrintable(error));

    // One edit to try on its own. An empty table list means the root, and value is unused when
    // remove is set.
    struct Edit
    {
        QStringList table;
        QStringList key;
        bool remove = false;
        QVariant value;
    };
    QList<Edit> edits;
    // Five kinds of value, dealt out in turn by i % 5. The string has quotes and a line break in
    // it: unescaped, the break would spread the entry over two lines.
    const QVariantList values{QVariant(true), QVariant(-3), QVariant(0.25),
                              QVariant(QStringLiteral("a \"b\"\n")), QVariant(QVariantList{1, 2})};
    for (int i = 0; i < base.entries.size(); ++i) {
        const TomlEntry &entry = base.entries.at(i);
        edits.append({entry.tablePieces(), entry.keyPieces(), false, values.at(i % values.size())});
        edits.append({entry.tablePieces(), entry.keyPieces(), true, {}});
    }
    // The blank in the key forces quotes, and each table in the file, with or without entries,
    // gets one added key.
    for (const TomlTable &table : std::as_const(base.tables))
        edits.append({table.pieces(), {QStringLiteral("added key")}, false, 1});
    edits.append({{}, {QStringLiteral("rootAdded")}, false, 1});
    // Two pieces, then one piece holding the same dot: the headers are [Missing.Table] and
    // ["Missing.Table"]. The second edit also writes a key of two pieces, the latter with a dot of
    // its own.
    edits.append({{QStringLiteral("Missing"), QStringLiteral("Table")}, {QStringLiteral("k")}, false, 1});
    edits.append({{QStringLiteral("Missing.Table")}, {QStringLiteral("a"), QStringLiteral("b.c")}, false, 1});

    for (const Edit &edit : std::as_const(edits)) {
        const QString what =
            tomlKeyText(edit.table) + u'/' + tomlKeyText(edit.key) + (edit.remove ? u'-' : u'=');
        // Each edit starts from a fresh copy, so it is judged alone, and the line numbers of base
        // stay valid for the comparison.
        TomlDocument doc = base;
        // Looked up before the edit: -1 marks a name that is not there yet, which decides below
        // whether a replacement or an insertion is expected.
        const int index = doc.indexOf(edit.table, edit.key);
        const bool ok = edit.remove ? doc.remove(edit.table, edit.key, &error)
                                    : doc.setValue(edit.table, edit.key, edit.value, &error);
        QVERIFY2(ok, qPrintable(what + error));

        const Hunk hunk = changedHunk(base.lines(), doc.lines());
        // A value may be written exactly as it already stood. The hunk is then empty and lies at
        // the end of the file, outside the entry, so the check of its place would fail for no
        // reason.
        const bool unchanged = hunk.start == hunk.oldEnd && hunk.start == hunk.newEnd;
        if (index >= 0 && !unchanged) {
            const TomlEntry &old = base.entries.at(index);
            // The hunk must lie within the lines of the old entry. lastLine is the last line
            // itself while oldEnd is exclusive, hence the + 1.
            QVERIFY2(hunk.start >= old.firstLine && hunk.oldEnd <= old.lastLine + 1, qPrintable(what));
        } else {
            // An insertion may not take away or alter any existing line, so the old side of the
            // hunk is empty.
            QVERIFY2(hunk.oldEnd == hunk.start, qPrintable(what));
        }
        // Three lines is the most an edit here writes: an empty one, the header of a new table and
        // the key.
        QVERIFY2(hunk.newEnd - hunk.start <= 3, qPrintable(what));

        TomlDocument reread;
        QVERIFY2(reread.parse(doc.toByteArray(), &error), qPrintable(what + error));
        // A removal leaves one entry fewer, a replacement the same number and a new key one more.
        QCOMPARE(reread.entries.size(), base.entries.size() + (edit.remove ? -1 : (index >= 0 ? 0 : 1)));
        if (!edit.remove) {
            // Compares what a fresh read finds with what the edited document holds for the same
            // name, so that the index is known to agree with the text.
            const int written = reread.indexOf(edit.table, edit.key);
            QVERIFY2(written >= 0, qPrintable(what));
            QCOMPARE(reread.entries.at(written).value,
                     doc.entries.at(doc.indexOf(edit.table, edit.key)).value);
        }
    }
}

namespace {

// A name the edit scripts below look up: its table as TOML writes it ("" = root) and one key.
struct EditName
{
    QString table;
    QString key;

    // A script writes a table's pieces joined with ".".
    static EditName fromScript(const QString &table, const QString &key)
    {
        // The root needs its own case: splitting an empty string gives one empty piece, and the
        // name would become a table written as two quotes.
        return EditName{table.isEmpty() ? QString() : tomlKeyText(table.split(u'.')), key};
    }
    QStringList tablePieces() const { return tomlKeyPieces(table); }
    // QHash needs equality and a hash that agree. Both use the table text and the key, so names
    // that compare equal also hash alike.
    bool operator==(const EditName &) const = default;
};

size_t qHash(const EditName &name, size_t seed = 0)
{
    return qHashMulti(seed, name.table, name.key);
}

// Key k of group g has the value 100 * g + k, so Group5/key2 is 502. A lookup that ends up in
// another group returns a number that gives it away.
QByteArray groupsText(int groups)
{
    QByteArray text = "top = 0\n";
    for (int group = 0; group < groups; ++group) {
        text += "\n[Group" + QByteArray::number(group) + "]\n";
        for (int key = 0; key < 4; ++key)
            text += "key" + QByteArray::number(key) + " = " + QByteArray::number(100 * group + key) + "\n";
    }
    return text;
}

} // namespace

void TestToml::lookupsFollowEdits_data()
{
    // Each edit is "set|table|key" (the value is the edit's number) or "remove|table|key"; a
    // table's pieces are joined with ".".
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("edits");

    QTest::newRow("values of tables spread through the file")
        << groupsText(12)
        << QStringList{"set|Group0|key0", "set|Group11|key3", "set|Group5|key2", "set||top"};
    // Insertions and removals shift what follows them, and the edits in between go to tables above
    // and below those places. At the end the root key is removed and set again.
    QTest::newRow("keys added and removed in the middle")
        << groupsText(12)
        << QStringList{"set|Group3|added",    "remove|Group2|key1", "set||rootAdded", "set|Group3|key0",
                       "remove|Group3|added", "set|Group4|key3",    "remove||top",    "set||top"};
    // With its four keys gone, Group2 is just a header. Its neighbour is edited while it is empty,
    // and the new key must then land in Group2 and not in the table after it.
    QTest::newRow("a table emptied and filled again")
        << groupsText(6)
        << QStringList{"remove|Group2|key0", "remove|Group2|key1", "remove|Group2|key2", "remove|Group2|key3",
                       "set|Group3|key1",    "set|Group2|key9",    "set|Group1|key0"};
    QTest::newRow("a key renamed") << groupsText(6)
                                   << QStringList{"remove|Group4|key2", "set|Group4|renamed",
                                                  "set|Group5|key2"};
    // A rename is a series of removals and additions. The old header stays behind empty, while
    // Renamed1 is created at the end with its first key and reused for the second.
    QTest::newRow("a table renamed") << groupsText(6)
                                     << QStringList{"remove|Group1|key0", "remove|Group1|key1",
                                                    "remove|Group1|key2", "remove|Group1|key3",
                                                    "set|Renamed1|key0",  "set|Renamed1|key1",
                                                    "set|Group0|key0",    "set|Renamed1|key0"};
    // The first 40 edits each add a table. The rest then go back through 14 of them from the last
    // to the first, each followed by an edit of a table that was in the file from the start.
    QStringList manyTables;
    for (int i = 0; i < 40; ++i)
        manyTables << QStringLiteral("set|Added%1|key").arg(i);
    for (int i = 39; i >= 0; i -= 3)
        manyTables << QStringLiteral("set|Added%1|key").arg(i)
                   << QStringLiteral("set|Group%1|key1").arg(i % 3);
    QTest::newRow("tables added past the index's first room") << groupsText(3) << manyTables;
    // Group10 begins with Group1, Group1.sub is a table within it and "Group1.sub" in quotes a
    // table beside it. The script cannot name the quoted one, so its value 4 has to survive all
    // the edits.
    QTest::newRow("names alike")
        << QByteArray("[Group1]\nk = 1\n[Group10]\nk = 2\n[Group1.sub]\nk = 3\n[\"Group1.sub\"]\nk = 4\n")
        << QStringList{"set|Group1|k",    "set|Group1.sub|k", "set|Group10|j",
                       "remove|Group1|k", "set|Group1.su|k",  "set|Group1.sub|j"};
}

void TestToml::lookupsFollowEdits()
{
    // A lookup goes to its table's entries alone: whatever the edits before it inserted, removed
    // or added, each name finds its own value, and a name no longer (or never) in the file none.
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, edits);

    TomlDocument doc;
    QVERIFY(doc.parse(bytes));
    // A plain model of the document, kept in step with each edit. Names are stored as TOML text,
    // which keeps the quoted and the dotted table of the same letters apart.
    QHash<EditName, QVariant> expected;
    for (const TomlEntry &entry : std::as_const(doc.entries))
        expected.insert(EditName{entry.table, entry.keyPieces().join(u'.')}, entry.value);
    // Takes the names that the file begins with and those that the edits will bring, so each is
    // also looked up while it does not exist yet.
    QList<EditName> names = expected.keys();
    for (const QString &edit : edits) {
        const QStringList parts = edit.split(u'|');
        names.append(EditName::fromScript(parts.at(1), parts.at(2)));
    }
    // Lookalikes of every name: a key of another table, a table that another's name begins.
    for (const EditName &name : QList<EditName>(names)) {
        QStringList longer = name.tablePieces();
        if (!longer.isEmpty()) {
            // Group1 becomes Group10, which is a real table in some rows and absent in others; the
            // model decides which answer is right. The loop runs over a copy because names grows
            // inside it.
            longer.last() += u'0';
            names.append(EditName{tomlKeyText(longer), name.key});
        }
        // The same key at the root catches a search that ignores the table. Names that come up
        // twice do no harm.
        names.append(EditName{QString(), name.key});
    }

    for (int step = 0; step < edits.size(); ++step) {
        const QStringList parts = edits.at(step).split(u'|');
        const EditName name = EditName::fromScript(parts.at(1), parts.at(2));
        QString error;
        if (parts.at(0) == QLatin1String("set")) {
            QVERIFY2(doc.setValue(name.tablePieces(), {name.key}, qlonglong(step), &error),
                     qPrintable(error));
            expected.insert(name, QVariant(qlonglong(step)));
        } else {
            QVERIFY2(doc.remove(name.tablePieces(), {name.key}, &error), qPrintable(edits.at(step)));
            expected.remove(name);
        }
        for (const EditName &looked : std::as_const(names)) {
            const int index = doc.indexOf(looked.tablePieces(), {looked.key});
            // The three-argument form of arg() fills the places in one pass, so a percent sign in
            // a name would not be taken for another place.
            const QString what =
                QStringLiteral("after %1: %2/%3").arg(edits.at(step), looked.table, looked.key);
            // Tests both directions: a name in the model must be found, and one that is not in it
            // must give -1.
            QVERIFY2((index >= 0) == expected.contains(looked), qPrintable(what));
            if (index >= 0) {
                QVERIFY2(doc.entries.at(index).value == expected.value(looked), qPrintable(what));
                // Values may coincide between tables, for example top and key0 of Group0 both
                // start at 0, so the table of the found entry is checked as well.
                QVERIFY2(doc.entries.at(index).tablePieces() == looked.tablePieces(), qPrintable(what));
            }
        }
        TomlDocument fresh;
        QVERIFY2(fresh.parse(doc.toByteArray(), &error), qPrintable(error));
        QCOMPARE(doc.entries.size(), fresh.entries.size());
    }
}

void TestToml::editsKeepTheIndexOfAFreshRead_data()
{
    addSettingsFileRows();
    // Without entries the loop over them does nothing, and the test consists of the four additions
    // at the end, which start from nothing.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("comments only") << QByteArray("# a\n\n");
}

void TestToml::editsKeepTheIndexOfAFreshRead()
{
    // Edits re-read only the lines they write and move the rest of the index: after any run of
    // them, the index must be the one that reading the written bytes gives.
    QFETCH(QByteArray, bytes);
    TomlDocument doc;
    QString error;
    QVERIFY2(doc.parse(bytes, &error), qPrintable(error));

    // A failed check within this lambda returns from the lambda alone: the failure is recorded and
    // the test goes on with its next edit. The label names the edit because later failures may
    // follow from an earlier one.
    const auto compareWithFreshRead = [&](const QString &what) {
        TomlDocument fresh;
        QVERIFY2(fresh.parse(doc.toByteArray(), &error), qPrintable(what + error));
        QCOMPARE(doc.lines(), fresh.lines());
        QCOMPARE(doc.entries.size(), fresh.entries.size());
        for (qsizetype i = 0; i < doc.entries.size(); ++i) {
            const TomlEntry &a = doc.entries.at(i);
            const TomlEntry &b = fresh.entries.at(i);
            QVERIFY2(a.table == b.table && a.key == b.key, qPrintable(what + a.key));
            QVERIFY2(a.tablePieces() == b.tablePieces() && a.keyPieces() == b.keyPieces(),
                     qPrintable(what + a.key));
            QVERIFY2(a.firstLine == b.firstLine && a.lastLine == b.lastLine, qPrintable(what + a.key));
            // The column and the text cut out by it are compared together: a column that was not
            // updated after an edit would cut at the wrong place.
            QVERIFY2(a.valueColumn == b.valueColumn && doc.rawValue(a) == fresh.rawValue(b),
                     qPrintable(what + a.key));
            // As written: a NaN never equals itself.
            QVERIFY2(a.value.typeId() == b.value.typeId() &&
                         formatTomlValue(a.value) == formatTomlValue(b.value),
                     qPrintable(what + a.key));
        }
        QCOMPARE(doc.tables.size(), fresh.tables.size());
        for (qsizetype i = 0; i < doc.tables.size(); ++i) {
            // Tables are compared as well, since an insertion above a header must move its
            // recorded line.
            QCOMPARE(doc.tables.at(i).name, fresh.tables.at(i).name);
            QCOMPARE(doc.tables.at(i).pieces(), fresh.tables.at(i).pieces());
            QCOMPARE(doc.tables.at(i).headerLine, fresh.tables.at(i).headerLine);
        }
    };

    // A copy, because the edits change doc.entries while the loop runs. Only the names and the
    // order are used from it; its line numbers are out of date after the first edit that moves
    // lines.
    const QList<TomlEntry> original = doc.entries;
    const QVariantList values{QVariant(true), QVariant(QVariantList{1, QVariantList{2}}), QVariant(0.25),
                              QVariant(QStringLiteral("a \"b\"\n"))};
    for (qsizetype i = 0; i < original.size(); ++i) {
        const TomlEntry &entry = original.at(i);
        QVERIFY(doc.setValue(entry.tablePieces(), entry.keyPieces(), values.at(i % values.size()), &error));
        compareWithFreshRead(QStringLiteral("set %1/%2: ").arg(entry.table, entry.key));
        // Every third entry is removed right after it was set. The edits build up in one document,
        // so later ones work on lines that have already moved.
        if (i % 3 == 0) {
            QVERIFY(doc.remove(entry.tablePieces(), entry.keyPieces(), &error));
            compareWithFreshRead(QStringLiteral("remove %1/%2: ").arg(entry.table, entry.key));
        }
    }
    // The second root key comes after the tables have been added, so it is inserted above them and
    // moves their headers and entries.
    for (const QString &table :
         {QString(), QStringLiteral("Display"), QStringLiteral("new.table"), QString()}) {
        // The number of entries grows by one with each addition, so the key names differ and each
        // call really adds. "new.table" as one string is one quoted piece.
        QVERIFY(doc.setValue(table, QStringLiteral("added %1").arg(doc.entries.size()), 1, &error));
        compareWithFreshRead(QStringLiteral("add to %1: ").arg(table));
    }
}

void TestToml::settingsFileRoundTrips_data()
{
    addSettingsFileRows();
}

void TestToml::settingsFileRoundTrips()
{
    QFETCH(QByteArray, bytes);

    TomlDocument doc;
    QString error;
    QVERIFY2(doc.parse(bytes, &error), qPrintable(error));
    // Guards the fixture rather than the reader: with a file cut down to a few lines, this test
    // and the ones that loop over its entries would prove little.
    QVERIFY(doc.lines().size() > 300);
    QVERIFY(doc.entries.size() > 150);
    // The whole file must come back byte for byte, with a repeated byte-order mark too: hasBom
    // alone could not tell two marks from one.
    QCOMPARE(doc.toByteArray(), bytes);
    // Building the index again from the lines must succeed and must not change them.
    QVERIFY2(doc.reindex(&error), qPrintable(error));
    QCOMPARE(doc.toByteArray(), bytes);
}

void TestToml::formatValue_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("true") << QVariant(true) << "true";
    QTest::newRow("false") << QVariant(false) << "false";
    QTest::newRow("int") << QVariant(-42) << "-42";
    QTest::newRow("uint") << QVariant(4000000000u) << "4000000000";
    QTest::newRow("qlonglong") << qll(std::numeric_limits<qlonglong>::min()) << "-9223372036854775808";
    QTest::newRow("unsigned 64-bit") << QVariant::fromValue<qulonglong>(12) << "12";
    // An unsigned number beyond the signed range is written in full instead of turning negative.
    // It does not come back as an integer: the row "beyond 64 bits" in scalarValues_data() shows
    // that the reader gives a double there.
    QTest::newRow("unsigned 64-bit above signed range")
        << QVariant::fromValue(std::numeric_limits<qulonglong>::max()) << "18446744073709551615";
    // A whole number held in a double gets ".0", or TOML would read it as an integer. An exponent
    // already marks a float, so 1e+21 further down goes without.
    QTest::newRow("1.0") << QVariant(1.0) << "1.0";
    QTest::newRow("100000.0") << QVariant(100000.0) << "100000.0";
    QTest::newRow("0.5") << QVariant(0.5) << "0.5";
    QTest::newRow("1e21") << QVariant(1e21) << "1e+21";
    QTest::newRow("float") << QVariant(2.0f) << "2.0";
    QTest::newRow("infinity") << QVariant(std::numeric_limits<double>::infinity()) << "inf";
    QTest::newRow("minus infinity") << QVariant(-std::numeric_limits<float>::infinity()) << "-inf";
    // The special floats are written as TOML's own words, without quotes, and for float and double
    // alike.
    QTest::newRow("nan") << QVariant(std::numeric_limits<double>::quiet_NaN()) << "nan";
    QTest::newRow("list") << QVariant(QVariantList{1, 2, 3}) << "[1, 2, 3]";
    QTest::newRow("mixed list") << QVariant(QVariantList{true, QStringLiteral("a"), QVariantList{1.5}})
                                << "[true, \"a\", [1.5]]";
    QTest::newRow("empty list") << QVariant(QVariantList{}) << "[]";
    // A QStringList is written as an array, and its "1" stays in quotes: the type of the variant
    // decides, not the look of the text.
    QTest::newRow("string list") << QVariant(QStringList{"a", "1"}) << "[\"a\", \"1\"]";
    QTest::newRow("number as text") << QVariant(QStringLiteral("12")) << "\"12\"";
    QTest::newRow("line break") << QVariant(QStringLiteral("a\nb")) << "\"a\\u000Ab\"";
    QTest::newRow("other type as text") << QVariant(QDate(2024, 1, 2)) << "\"2024-01-02\"";
    // Even an invalid variant gives a value, the empty string; with nothing after the equals sign
    // the line could not be read again.
    QTest::newRow("invalid") << QVariant() << "\"\"";
}

void TestToml::formatValue()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(formatTomlValue(value), text);
}

void TestToml::quoteString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("quoted");

    QTest::newRow("empty") << ""
                           << "\"\"";
    QTest::newRow("quotes") << "say \"hi\""
                            << "\"say \\\"hi\\\"\"";
    QTest::newRow("backslashes") << "C:\\Games\\"
                                 << "\"C:\\\\Games\\\\\"";
    // A tab is escaped when written although the reader accepts a raw one, so what is written need
    // not match what was read.
    QTest::newRow("tab") << "a\tb"
                         << "\"a\\u0009b\"";
    QTest::newRow("controls") << QStringLiteral("\x01\x1F\r") << "\"\\u0001\\u001F\\u000D\"";
    QTest::newRow("delete") << QStringLiteral("\x7F") << "\"\\u007F\"";
    QTest::newRow("non-ASCII") << "Größe · 大きさ"
                               << "\"Größe · 大きさ\"";
    // A character made of two UTF-16 units passes through whole and unescaped; escaping the units
    // one by one would write surrogates, which the reader refuses.
    QTest::newRow("outside the BMP") << QString::fromUtf8("\xF0\x9F\x98\x80")
                                     << QString::fromUtf8("\"\xF0\x9F\x98\x80\"");
    QTest::newRow("hash") << "# x"
                          << "\"# x\"";
}

void TestToml::quoteString()
{
    QFETCH(QString, text);
    QFETCH(QString, quoted);
    QCOMPARE(quoteTomlString(text), quoted);

    // Reads the quoted text back with a comment behind it. This shows that the escapes are undone
    // and that the closing quote is found where the value ends, also for texts with a hash or a
    // final backslash.
    TomlDocument doc;
    QString error;
    QVERIFY2(doc.parse(("x = " + quoted + "  # c\n").toUtf8(), &error), qPrintable(error));
    QCOMPARE(doc.value("", "x"), QVariant(text));
}

void TestToml::bareKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("bare");

    QTest::newRow("letters digits _ -") << "Az09_-" << true;
    // An empty key needs quotes, because nothing would stand before the equals sign. A check that
    // merely looks for a bad character would let it pass.
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "a.b" << false;
    QTest::newRow("space") << "a b" << false;
    // Bare keys are ASCII only. QChar::isLetter() and isDigit() accept these two characters, so a
    // check built on them would write keys that the reader refuses.
    QTest::newRow("non-ASCII letter") << "é" << false;
    QTest::newRow("non-ASCII digit") << QString::fromUtf8("\xD9\xA3") << false;
}

void TestToml::bareKeys()
{
    QFETCH(QString, key);
    QFETCH(bool, bare);
    QCOMPARE(isBareTomlKey(key), bare);
}

// Makes a main() with a QCoreApplication, so the tests run without a display. The moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestToml)
#include "tst_toml.moc"
