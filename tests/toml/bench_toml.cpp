// Speed and memory of the TOML reader beside toml++ on the same bytes, and the cost of edits.
// Prints figures only: timings vary with the machine, so nothing here fails on them.
//   bench_toml [rounds]

#include "game/tomldocument.h"

#include <QByteArray>
#include <QList>

#ifdef LAUNCHER_BENCH_TOMLPLUSPLUS
#include <toml++/toml.h>
#endif

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

using namespace Launcher;

namespace {

// A settings-like document of at least the given size, with every kind of value the reader
// handles, comments and multi-line arrays; valid TOML, so that toml++ reads the same bytes.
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

// A document of many small tables, as a large settings file grows: [GroupN] tables of 16 plain
// keys each, about 4,000 of them in 1 MiB.
constexpr int keysPerGroup = 16;

QByteArray groupDocument(qsizetype size)
{
    QByteArray text = "# generated\n";
    for (int group = 0; text.size() < size; ++group) {
        text += "\n[Group" + QByteArray::number(group) + "]\n";
        for (int key = 0; key < keysPerGroup; ++key) {
            const QByteArray name = "key" + QByteArray::number(key);
            switch (key % 4) {
            case 0:
                text += name + " = " + QByteArray::number(group * keysPerGroup + key) + "\n";
                break;
            case 1:
                text += name + " = true\n";
                break;
            case 2:
                text += name + " = \"v" + QByteArray::number(group) + "\"\n";
                break;
            default:
                text += name + " = 0.5\n";
                break;
            }
        }
    }
    return text;
}

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Bytes the allocator hands out at this moment.
qint64 heapInUse()
{
    return qint64(mallinfo2().uordblks);
}

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "bench_toml: %s\n", what);
    std::exit(1);
}

double oursOnce(const QByteArray &bytes)
{
    const auto start = Clock::now();
    TomlDocument doc;
    if (!doc.parse(bytes))
        fail("our reader refused the document");
    return millisecondsSince(start);
}

double oursBytesPerByte(const QByteArray &bytes)
{
    const qint64 before = heapInUse();
    TomlDocument doc;
    doc.parse(bytes);
    return double(heapInUse() - before) / double(bytes.size());
}

#ifdef LAUNCHER_BENCH_TOMLPLUSPLUS
double theirsOnce(const QByteArray &bytes)
{
    const auto start = Clock::now();
    try {
        const toml::table table = toml::parse(std::string_view(bytes.constData(), size_t(bytes.size())));
        if (table.empty())
            fail("toml++ read an empty table");
    } catch (const toml::parse_error &error) {
        std::fprintf(stderr, "toml++: %s\n", error.what());
        fail("toml++ refused the document");
    }
    return millisecondsSince(start);
}

double theirsBytesPerByte(const QByteArray &bytes)
{
    const qint64 before = heapInUse();
    const toml::table table = toml::parse(std::string_view(bytes.constData(), size_t(bytes.size())));
    return double(heapInUse() - before) / double(bytes.size());
}
#endif

// The median time of one parse by our reader, in milliseconds.
double parsing(const char *name, const QByteArray &bytes, int rounds)
{
    QList<double> ours;
    QList<double> theirs;
    // Interleaved, so that a busy moment of the machine weighs on both sides alike.
    for (int round = 0; round < rounds; ++round) {
        ours.append(oursOnce(bytes));
#ifdef LAUNCHER_BENCH_TOMLPLUSPLUS
        theirs.append(theirsOnce(bytes));
#endif
    }
    const double mib = double(bytes.size()) / (1024.0 * 1024.0);
    const double oursMs = median(ours);
    std::printf("parse %-6s  ours %8.2f ms (%6.1f MiB/s, %5.2f bytes kept per byte)", name, oursMs,
                mib / (oursMs / 1000.0), oursBytesPerByte(bytes));
#ifdef LAUNCHER_BENCH_TOMLPLUSPLUS
    const double theirsMs = median(theirs);
    std::printf("  toml++ %8.2f ms (%6.1f MiB/s, %5.2f bytes per byte)  ours/toml++ %.2f", theirsMs,
                mib / (theirsMs / 1000.0), theirsBytesPerByte(bytes), oursMs / theirsMs);
#else
    std::printf("  (toml++ not found at build time)");
#endif
    std::printf("\n");
    return oursMs;
}

// Runs 100 edits on a fresh copy of the parsed document in each round and prints their median
// time, also as a number of parses of the same document.
template <typename Edits>
void editing(const char *what, const TomlDocument &parsed, double parseMs, int rounds, Edits edits)
{
    QList<double> times;
    for (int round = 0; round < rounds; ++round) {
        TomlDocument doc = parsed;
        const auto start = Clock::now();
        edits(doc);
        times.append(millisecondsSince(start));
    }
    const double total = median(times);
    std::printf("edit 100 %-26s: %7.2f ms (%6.1f us per edit, %.2f parses)\n", what, total, total * 10.0,
                total / parseMs);
}

void editing(const QByteArray &bytes, double parseMs, int rounds)
{
    TomlDocument parsed;
    if (!parsed.parse(bytes))
        fail("our reader refused the document");
    editing("keys (1 MiB)", parsed, parseMs, rounds, [](TomlDocument &doc) {
        const qsizetype count = doc.entries.size();
        // 100 keys spread over the document, every kind of value among them, and a new key.
        for (int i = 0; i < 99; ++i) {
            const TomlEntry &entry = doc.entries.at(count * i / 99);
            if (!doc.setValue(entry.tablePieces(), entry.keyPieces(), QVariant::fromValue(qlonglong(i))))
                fail("an edit failed");
        }
        if (!doc.setValue(QStringLiteral("Section1"), QStringLiteral("added"), QStringLiteral("new")))
            fail("an edit failed");
    });
    // A table the document lacks needs a header, and first a look at the entries that could
    // define the table without a header (the root's and those of the tables above it).
    editing("keys that add tables (1 MiB)", parsed, parseMs, rounds, [](TomlDocument &doc) {
        for (int i = 0; i < 100; ++i) {
            if (!doc.setValue(QStringLiteral("Added%1").arg(i), QStringLiteral("key"), qlonglong(i)))
                fail("an edit that adds a table failed");
        }
    });
}

// Values of plain keys by their table's and key's names, the tables spread over the document:
// each edit finds its entry among thousands of tables.
void editingGroups(const QByteArray &bytes, double parseMs, int rounds)
{
    TomlDocument parsed;
    if (!parsed.parse(bytes))
        fail("our reader refused the group document");
    const int groups = int(parsed.tables.size());
    editing("keys of groups (1 MiB)", parsed, parseMs, rounds, [groups](TomlDocument &doc) {
        for (int i = 0; i < 100; ++i) {
            const QString table = QStringLiteral("Group%1").arg(qlonglong(groups) * i / 100);
            const QString key = QStringLiteral("key%1").arg(i % keysPerGroup);
            if (!doc.setValue(table, key, qlonglong(i)))
                fail("an edit of a group failed");
            if (doc.value(table, key) != QVariant(qlonglong(i)))
                fail("an edit of a group reads back otherwise");
        }
    });
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const QByteArray oneMib = generatedDocument(1024 * 1024);
    const QByteArray fourMib = generatedDocument(4 * 1024 * 1024);
    const QByteArray groups = groupDocument(1024 * 1024);
    const double oneMibParseMs = parsing("1 MiB", oneMib, rounds);
    parsing("4 MiB", fourMib, rounds);
    const double groupsParseMs = parsing("groups", groups, rounds);
    editing(oneMib, oneMibParseMs, rounds);
    editingGroups(groups, groupsParseMs, rounds);
    return 0;
}
