/*
 * Compares the setting catalogue with a hand-written copy of its rows, then checks rules that the
 * copy alone cannot express. The golden comparison turns typed defaults, flags and choices into
 * short text, so one table line pins a whole row, and its position in the table is its expected
 * position in the catalogue. The rule tests walk the same list from settingDefinitions() and look
 * at sections, ids, defaults, conditions, texts and fields tied to a type or to experiments. The
 * last tests cover lookup by id and the builder functions. No test changes shared state, so they
 * do not depend on the order they run in.
 */
#include "settings/settingcatalogue.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace Launcher;

namespace {

using S = SettingSection;
using T = SettingType;

// The catalogue as the game's files and the settings page expect it. `value` is the default as
// "type:text" (the type matters: the manager compares and writes values by type). `choices` lists
// the values in order; "/nX" and "/gX" give a choice's needs and gameNeeds in hex.
struct GoldenRow
{
    // Rows are filled by position, so the field order here is part of the table format. Plain C
    // strings keep the table constant data; they become QString only at the moment of comparison.
    const char *id;
    S section;
    const char *table;
    const char *key;
    T type;
    const char *value;
    // Only sliders give a real range. Other types must carry 0, 0, 1, which
    // kindsCarryOnlyTheirOwnFields checks in the catalogue itself.
    double minimum, maximum, step;
    const char *unit;
    // gameNeeds stands before needs, and both are quint32, so swapped values would still compile.
    // The reflex row, for example, reads 0x2, 0x4: gameNeeds is 0x2 and needs is 0x4.
    quint32 gameNeeds, needs;
    // Either text is a bare row id, such as "shaders.precompile", or an id and a choice value
    // joined by '=', such as "upscaling.upscaler=off". An empty text means the row has no such
    // condition.
    const char *activeWhen, *inactiveWhen;
    // Names joined by single spaces in the order describeFlags appends them. A row with two flags
    // has to list them in that order, because the comparison is on the whole string.
    const char *flags;
    const char *envOn, *envOff, *envAbsent;
    const char *choices;
};

// clang-format off
const GoldenRow goldenRows[] = {
    {"display.monitor", S::Display, "Display", "monitor", T::Monitor, "QString:", 0, 0, 1, "", 0, 0, "", "", "", "", "", "", ""},
    {"display.fullscreen", S::Display, "Display", "fullscreen", T::Switch, "bool:false", 0, 0, 1, "", 0, 0, "", "", "", "", "", "", ""},
    {"display.fullscreenMode", S::Display, "Display", "fullscreenMode", T::Choice, "QString:borderless", 0, 0, 1, "", 0, 0, "", "", "", "", "", "", "borderless exclusive"},
    {"display.width", S::Display, "Display", "width", T::Slider, "qlonglong:1280", 640, 7680, 1, "", 0, 0, "", "", "", "", "", "", ""},
    {"display.height", S::Display, "Display", "height", T::Slider, "qlonglong:720", 360, 4320, 1, "", 0, 0, "", "", "", "", "", "", ""},
    {"display.presentMode", S::Display, "Display", "presentMode", T::Choice, "QString:mailbox", 0, 0, 1, "", 0, 0, "", "", "", "", "", "", "fifo immediate mailbox"},
    {"display.frameRateLimit", S::Display, "Display", "frameRateLimit", T::Choice, "QString:60", 0, 0, 1, "", 0, 0, "", "", "acceptsNumber", "", "", "", "console 30 40 50 60 90/g8 120/g8 144/g8 165/g8 240/g8 unlimited/g8"},
    {"display.showFps", S::Display, "Display", "showFps", T::Switch, "bool:true", 0, 0, 1, "", 0, 0, "", "", "", "", "", "", ""},
    {"display.resolution", S::Display, "Display", "resolution", T::Choice, "QString:auto", 0, 0, 1, "", 0x4, 0, "", "", "acceptsSize", "", "", "", "auto 1280x720 1600x900 1920x1080 2560x1440 3840x2160 1280x800 1680x1050 1920x1200 2560x1600 2560x1080 3440x1440 3840x1600 3840x1080 5120x1440 800x600 1024x768 1440x1080 1600x1200"},
    {"display.aspectRatio", S::Display, "Display", "aspectRatio", T::Choice, "QString:auto", 0, 0, 1, "", 0x4, 0, "", "", "", "", "", "", "auto 16:9 16:10 21:9 32:9 4:3"},
    {"display.hudSafeArea", S::Display, "Display", "hudSafeArea", T::Slider, "qlonglong:100", 85, 100, 1, "%", 0x2, 0, "", "", "", "", "", "", ""},
    {"display.hudArea", S::Display, "Display", "hudArea", T::Choice, "QString:full", 0, 0, 1, "", 0x2, 0, "", "", "", "", "", "", "full 21:9 16:9"},
    {"graphics.renderScale", S::Rendering, "Graphics", "renderScale", T::Choice, "QString:auto", 0, 0, 1, "", 0x2, 0, "upscaling.upscaler=off", "", "", "", "", "", "auto 50 60 67 75 85 100"},
    {"upscaling.upscaler", S::Rendering, "Graphics", "upscaler", T::Choice, "QString:off", 0, 0, 1, "", 0x2, 0, "", "", "", "", "", "", "off dlss/n1 fsr/n8"},
    {"upscaling.quality", S::Rendering, "Graphics", "upscaleQuality", T::Choice, "QString:quality", 0, 0, 1, "", 0x2, 0, "", "upscaling.upscaler=off", "", "", "", "", "native quality balanced performance ultra"},
    {"upscaling.sharpness", S::Rendering, "Graphics", "upscaleSharpness", T::Slider, "qlonglong:50", 0, 100, 5, "%", 0x2, 0, "", "upscaling.upscaler=off", "", "", "", "", ""},
    {"upscaling.frameGeneration", S::Rendering, "Graphics", "frameGeneration", T::Choice, "QString:off", 0, 0, 1, "", 0x2, 0, "", "upscaling.upscaler=off", "", "", "", "", "off fsr/n8 dlss/n2"},
    {"upscaling.frameGenMultiplier", S::Rendering, "Graphics", "frameGenMultiplier", T::Choice, "QString:2", 0, 0, 1, "", 0x2, 0x2, "", "upscaling.frameGeneration=off", "", "", "", "", "2 3 4"},
    {"upscaling.reflex", S::Rendering, "Graphics", "reflex", T::Switch, "bool:true", 0, 0, 1, "", 0x2, 0x4, "", "", "", "", "", "", ""},
    {"graphics.anisotropy", S::Rendering, "Graphics", "anisotropy", T::Choice, "QString:game", 0, 0, 1, "", 0, 0, "", "", "", "", "", "", "game 2 4 8 16"},
    {"graphics.antiAliasing", S::Rendering, "Graphics", "antiAliasing", T::Choice, "QString:game", 0, 0, 1, "", 0x10, 0, "", "", "", "", "", "", "game t2x fxaa off"},
    {"graphics.shadowQuality", S::Rendering, "Graphics", "shadowQuality", T::Choice, "QString:original", 0, 0, 1, "", 0x1, 0, "", "", "", "", "", "", "low original high"},
    {"graphics.textureQuality", S::Rendering, "Graphics", "textureQuality", T::Choice, "QString:high", 0, 0, 1, "", 0x1, 0, "", "", "", "", "", "", "low medium high"},
    {"shaders.precompile", S::Rendering, "ShaderCache", "precompile", T::Switch, "bool:true", 0, 0, 1, "", 0, 0, "", "", "", "", "", "", ""},
    {"shaders.showProgress", S::Rendering, "ShaderCache", "showProgress", T::Switch, "bool:true", 0, 0, 1, "", 0, 0, "shaders.precompile", "", "", "", "", "", ""},
    {"shaders.predictAll", S::Rendering, "ShaderCache", "predictAll", T::Switch, "bool:true", 0, 0, 1, "", 0, 0, "", "", "", "", "", "", ""},
    {"shaders.maxSize", S::Rendering, "ShaderCache", "maxSizeMiB", T::Slider, "qlonglong:2048", 256, 8192, 256, "MiB", 0, 0, "", "", "", "", "", "", ""},
    {"shaders.threads", S::Rendering, "ShaderCache", "precompileThreads", T::Slider, "qlonglong:0", 0, 12, 1, "", 0, 0, "", "", "", "", "", "", ""},
    {"graphics.motionBlur", S::Effects, "Graphics", "motionBlur", T::Switch, "bool:true", 0, 0, 1, "", 0x1, 0, "", "", "", "", "", "", ""},
    {"graphics.motionBlurStrength", S::Effects, "Graphics", "motionBlurStrength", T::Slider, "qlonglong:100", 10, 100, 10, "%", 0x1, 0, "graphics.motionBlur", "", "", "", "", "", ""},
    {"graphics.reflectionQuality", S::Effects, "Graphics", "reflectionQuality", T::Choice, "QString:original", 0, 0, 1, "", 0x1, 0, "", "", "", "", "", "", "original low"},
    {"graphics.smokeQuality", S::Effects, "Graphics", "smokeQuality", T::Choice, "QString:high", 0, 0, 1, "", 0x1, 0, "", "", "", "", "", "", "high medium low verylow"},
    {"graphics.particleResolution", S::Effects, "Graphics", "particleResolution", T::Choice, "QString:auto", 0, 0, 1, "", 0x1, 0, "", "", "", "", "", "", "auto full half quarter"},
    {"graphics.rainShadows", S::Effects, "Graphics", "rainShadows", T::Choice, "QString:original", 0, 0, 1, "", 0x1, 0, "", "", "", "", "", "", "original off"},
    {"graphics.fov", S::Effects, "Graphics", "fov", T::Slider, "qlonglong:100", 80, 130, 5, "%", 0x12, 0, "", "", "", "", "", "", ""},
    {"game.language", S::Game, "Language", "system", T::Choice, "QString:en-US", 0, 0, 1, "", 0, 0, "", "", "", "", "", "", "ru-RU en-US"},
    {"game.enterButton", S::Game, "System", "enterButton", T::Choice, "QString:cross", 0, 0, 1, "", 0, 0, "", "", "", "", "", "", "cross circle"},
    {"interface.language", S::Game, "Interface", "language", T::Choice, "QString:auto", 0, 0, 1, "", 0, 0, "", "", "", "", "", "", "auto ru en"},
    {"experiments.CDPC_CP_MODE", S::Experiments, "Experiments", "CDPC_CP_MODE", T::Choice, "null", 0, 0, 1, "", 0, 0, "", "", "experiment", "", "", "parallel", "native parallel legacy"},
    {"experiments.CDPC_P53_FRONTEND_THREAD", S::Experiments, "Experiments", "CDPC_P53_FRONTEND_THREAD", T::Switch, "null", 0, 0, 1, "", 0, 0, "", "", "experiment", "1", "0", "", ""},
    {"experiments.CDPC_VK_EMIT_THREAD", S::Experiments, "Experiments", "CDPC_VK_EMIT_THREAD", T::Switch, "null", 0, 0, 1, "", 0, 0, "", "", "experiment", "1", "0", "", ""},
    {"experiments.CDPC_VK_EMIT_BATCH", S::Experiments, "Experiments", "CDPC_VK_EMIT_BATCH", T::Switch, "null", 0, 0, 1, "", 0, 0, "experiments.CDPC_VK_EMIT_THREAD", "", "experiment", "1", "0", "", ""},
    {"experiments.CDPC_R11_EARLY_SUBMIT", S::Experiments, "Experiments", "CDPC_R11_EARLY_SUBMIT", T::Switch, "null", 0, 0, 1, "", 0x1, 0, "", "", "experiment", "256", "0", "", ""},
    {"experiments.CDPC_NATIVE_GBUFFER", S::Experiments, "Experiments", "CDPC_NATIVE_GBUFFER", T::Switch, "null", 0, 0, 1, "", 0x1, 0, "", "", "experiment", "native", "0", "", ""},
    {"experiments.CDPC_ASYNC_PIPELINES", S::Experiments, "Experiments", "CDPC_ASYNC_PIPELINES", T::Switch, "null", 0, 0, 1, "", 0, 0, "", "", "experiment", "1", "0", "", ""},
    {"experiments.CDPC_R9_PCACHE", S::Experiments, "Experiments", "CDPC_R9_PCACHE", T::Switch, "null", 0, 0, 1, "", 0, 0, "", "", "experiment", "1", "0", "", ""},
    {"experiments.CDPC_PIPE_PREFETCH", S::Experiments, "Experiments", "CDPC_PIPE_PREFETCH", T::Switch, "null", 0, 0, 1, "", 0, 0, "", "", "experiment", "1", "0", "", ""},
    {"experiments.CDPC_R10_SCHED", S::Experiments, "Experiments", "CDPC_R10_SCHED", T::Switch, "null", 0, 0, 1, "", 0, 0, "experiments.CDPC_PIPE_PREFETCH", "", "experiment", "1", "0", "", ""},
    {"experiments.CDPC_FB_LAZY_WB", S::Experiments, "Experiments", "CDPC_FB_LAZY_WB", T::Switch, "null", 0, 0, 1, "", 0, 0, "", "", "experiment", "1", "0", "", ""},
    {"experiments.CDPC_REA_HEAP_READS", S::Experiments, "Experiments", "CDPC_REA_HEAP_READS", T::Switch, "null", 0, 0, 1, "", 0, 0, "experiments.CDPC_FB_LAZY_WB", "", "experiment", "1", "0", "", ""},
    {"experiments.CDPC_FB_ASYNC_COMPUTE", S::Experiments, "Experiments", "CDPC_FB_ASYNC_COMPUTE", T::Switch, "null", 0, 0, 1, "", 0, 0, "", "", "experiment", "1", "0", "", ""},
    {"experiments.CDPC_R10_AQ_MAIN_FREE", S::Experiments, "Experiments", "CDPC_R10_AQ_MAIN_FREE", T::Switch, "null", 0, 0, 1, "", 0, 0, "experiments.CDPC_FB_ASYNC_COMPUTE", "", "experiment", "1", "0", "", ""},
    {"experiments.CDPC_REA_DEFER_WAIT_B", S::Experiments, "Experiments", "CDPC_REA_DEFER_WAIT_B", T::Switch, "null", 0, 0, 1, "", 0x1, 0, "", "", "experiment", "1", "0", "", ""},
    {"experiments.CDPC_R10_SPREAD", S::Experiments, "Experiments", "CDPC_R10_SPREAD", T::Switch, "null", 0, 0, 1, "", 0, 0, "", "", "experiment", "1", "0", "", ""},
    {"experiments.CDPC_R8_CP_PROFILE_CSV", S::Experiments, "Experiments", "CDPC_R8_CP_PROFILE_CSV", T::Switch, "null", 0, 0, 1, "", 0, 0, "", "", "experiment", "1", "0", "", ""},
};
// clang-format on

QString describeDefault(const QVariant &value)
{
    // A null variant has no useful type name, so it gets a fixed word. The experiment rows expect
    // exactly this text.
    if (value.isNull())
        return QStringLiteral("null");
    // Putting the type name in front keeps equal-looking values apart: the text 60 gives
    // "QString:60", while the integer 60 would give "qlonglong:60". Comparing toString() alone
    // would let a change of type through.
    return QString::fromLatin1(value.metaType().name()) + u':' + value.toString();
}

// Builds the text compared with GoldenRow::flags. A new boolean on SettingDefinition stays outside
// the golden comparison until it is added here.
QString describeFlags(const SettingDefinition &row)
{
    QStringList flags;
    if (row.acceptsNumber)
        flags << QStringLiteral("acceptsNumber");
    if (row.acceptsSize)
        flags << QStringLiteral("acceptsSize");
    if (row.experiment)
        flags << QStringLiteral("experiment");
    return flags.join(u' ');
}

// Builds the text compared with GoldenRow::choices, keeping the catalogue's order, so moving a
// choice counts as a difference. The separator is a space, so a value containing a space would
// read as two choices.
QString describeChoices(const SettingDefinition &row)
{
    QStringList values;
    for (const SettingChoice &choice : row.choices) {
        QString text = choice.value;
        // A zero mask adds no suffix, which keeps plain choices short. With needs 1 the value dlss
        // becomes "dlss/n1"; with gameNeeds 8 the value 90 becomes "90/g8". If both were set, the
        // needs part would come first, as in "x/n1/g8". The numbers are lower-case hex without a
        // 0x prefix, so a mask of 16 would be written as 10.
        if (choice.needs)
            text += QStringLiteral("/n") + QString::number(choice.needs, 16);
        if (choice.gameNeeds)
            text += QStringLiteral("/g") + QString::number(choice.gameNeeds, 16);
        values << text;
    }
    return values.join(u' ');
}

// Every text a row shows, with a name for failure messages.
QList<QPair<QString, QString>> textsOf(const SettingDefinition &row)
{
    // Empty texts are included on purpose: a row without a warning still yields warnRu and warnEn.
    // The checks in textsAreCompleteAndClean accept an empty text, so the caller does not have to
    // filter the list.
    QList<QPair<QString, QString>> texts = {
        {QStringLiteral("labelRu"), row.labelRu}, {QStringLiteral("labelEn"), row.labelEn},
        {QStringLiteral("groupRu"), row.groupRu}, {QStringLiteral("groupEn"), row.groupEn},
        {QStringLiteral("helpRu"), row.helpRu},   {QStringLiteral("helpEn"), row.helpEn},
        {QStringLiteral("warnRu"), row.warnRu},   {QStringLiteral("warnEn"), row.warnEn},
        {QStringLiteral("unit"), row.unit},
    };
    for (const SettingChoice &choice : row.choices) {
        // The choice value goes into the name, so a failure in a long list of choices points at
        // one label, for example "borderless labelEn".
        texts.append({choice.value + QStringLiteral(" labelRu"), choice.labelRu});
        texts.append({choice.value + QStringLiteral(" labelEn"), choice.labelEn});
    }
    return texts;
}

} // namespace

// Qt Test runs the private slots as test functions in the order they are declared. A slot ending
// in _data is not a test: it runs first and fills the table for the slot with the same base name,
// which then runs once for each row of that table.
class TestCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matchesGoldenTable_data();
    void matchesGoldenTable();
    void holdsTheSectionsInOrder();
    void idsAreUnique();
    void defaultsAreValidValues();
    void conditionsNameExistingRowsAndChoices();
    void choicesAreUniqueAndLabelled();
    void textsAreCompleteAndClean();
    void kindsCarryOnlyTheirOwnFields();
    void experimentRowsFollowTheirVariable();
    void lookupFindsEveryRowAndNothingElse_data();
    void lookupFindsEveryRowAndNothingElse();
    void lookupReturnsRowsOfTheOneCatalogue();
    void buildersSetTheirFieldsAndLeaveTheRest();
};

void TestCatalogue::matchesGoldenTable_data()
{
    // The column name and type must match the QFETCH in matchesGoldenTable, since both are
    // resolved only at run time.
    QTest::addColumn<int>("index");
    // Only the index goes through the data table, as GoldenRow itself is not a type registered
    // with QVariant. The id serves as the row tag, so a failure names the setting and a single
    // setting can be run from the command line.
    for (int i = 0; i < int(std::size(goldenRows)); ++i)
        QTest::newRow(goldenRows[i].id) << i;
}

void TestCatalogue::matchesGoldenTable()
{
    QFETCH(int, index);
    const QList<SettingDefinition> &catalogue = settingDefinitions();
    // This has to come before at(index): a failed QCOMPARE leaves the function, so a catalogue
    // shorter than the golden table fails here and does not reach an out-of-range access. It also
    // catches extra catalogue rows, which no golden index would visit.
    QCOMPARE(catalogue.size(), qsizetype(std::size(goldenRows)));
    const GoldenRow &want = goldenRows[index];
    // Rows are matched by position and not by id. Inserting a setting in the middle of the
    // catalogue without the matching golden line shifts the later rows, and the id comparison
    // below is then the first to differ.
    const SettingDefinition &row = catalogue.at(index);

    // The id is compared first because the first mismatch ends the function: a row out of place is
    // reported as such, and not as a confusing difference in some later field. Labels, groups,
    // helps and warnings are not part of the golden table; textsAreCompleteAndClean looks after
    // those.
    QCOMPARE(row.id, QString::fromUtf8(want.id));
    QCOMPARE(row.section, want.section);
    QCOMPARE(row.table, QString::fromUtf8(want.table));
    QCOMPARE(row.key, QString::fromUtf8(want.key));
    QCOMPARE(row.type, want.type);
    QCOMPARE(describeDefault(row.defaultValue), QString::fromUtf8(want.value));
    QCOMPARE(row.minimum, want.minimum);
    QCOMPARE(row.maximum, want.maximum);
    QCOMPARE(row.step, want.step);
    QCOMPARE(row.unit, QString::fromUtf8(want.unit));
    QCOMPARE(row.gameNeeds, want.gameNeeds);
    QCOMPARE(row.needs, want.needs);
    QCOMPARE(row.activeWhen, QString::fromUtf8(want.activeWhen));
    QCOMPARE(row.inactiveWhen, QString::fromUtf8(want.inactiveWhen));
    QCOMPARE(describeFlags(row), QString::fromUtf8(want.flags));
    QCOMPARE(row.envOnValue, QString::fromUtf8(want.envOn));
    QCOMPARE(row.envOffValue, QString::fromUtf8(want.envOff));
    QCOMPARE(row.envAbsentValue, QString::fromUtf8(want.envAbsent));
    QCOMPARE(describeChoices(row), QString::fromUtf8(want.choices));
}

void TestCatalogue::holdsTheSectionsInOrder()
{
    // The counts add up to 55, the size of the golden table. Adding or removing a setting means
    // changing the number here as well as the table.
    const QList<QPair<S, int>> expected = {
        {S::Display, 12}, {S::Rendering, 16}, {S::Effects, 7}, {S::Game, 3}, {S::Experiments, 17}};
    QList<QPair<S, int>> runs;
    for (const SettingDefinition &row : settingDefinitions()) {
        // Consecutive rows of one section are folded into a single run with a count. A Display row
        // placed after the Effects rows would start a second Display run, so the list would differ
        // even though the total stayed the same. This proves that each section is contiguous as
        // well as in order.
        if (runs.isEmpty() || runs.last().first != row.section)
            runs.append({row.section, 0});
        ++runs.last().second;
    }
    QCOMPARE(runs, expected);
}

void TestCatalogue::idsAreUnique()
{
    // A repeated id would make lookup ambiguous, since findSettingDefinition hands back one row
    // for an id. The check must precede the insert, or each id would find itself.
    QSet<QString> seen;
    for (const SettingDefinition &row : settingDefinitions()) {
        QVERIFY2(!seen.contains(row.id), qPrintable(row.id));
        seen.insert(row.id);
    }
}

void TestCatalogue::defaultsAreValidValues()
{
    for (const SettingDefinition &row : settingDefinitions()) {
        const QByteArray where = row.id.toUtf8();
        // Experiments leave the default null whatever their type, so they are handled before the
        // switch, where the type checks would reject a null value. For CDPC_CP_MODE the catalogue
        // carries "parallel" in envAbsentValue while the default stays null.
        if (row.section == S::Experiments) {
            QVERIFY2(row.defaultValue.isNull(), where.constData());
            continue;
        }
        switch (row.type) {
        case T::Switch:
            QCOMPARE(row.defaultValue.typeId(), QMetaType::Bool);
            break;
        case T::Slider: {
            // The exact integer type is required, not just something convertible to a number: an
            // int default would fail here although toLongLong() would read it without trouble.
            QCOMPARE(row.defaultValue.typeId(), QMetaType::LongLong);
            const qlonglong value = row.defaultValue.toLongLong();
            // Strictly less, so a slider always has at least two ends to move between. A slider
            // row that was never given a range would have 0 and 0 and stop here.
            QVERIFY2(row.minimum < row.maximum, where.constData());
            QVERIFY2(value >= row.minimum && value <= row.maximum, where.constData());
            // A default off the step grid could never be chosen again once changed.
            QVERIFY2(std::fmod(value - row.minimum, row.step) == 0, where.constData());
            break;
        }
        case T::Choice: {
            QCOMPARE(row.defaultValue.typeId(), QMetaType::QString);
            const QString value = row.defaultValue.toString();
            // The default must be one of the listed values even where the row also accepts free
            // input: display.frameRateLimit takes a number, yet its default 60 has to be in its
            // list.
            QVERIFY2(std::any_of(row.choices.cbegin(), row.choices.cend(),
                                 [&](const SettingChoice &choice) { return choice.value == value; }),
                     where.constData());
            break;
        }
        case T::Monitor:
            QCOMPARE(row.defaultValue.typeId(), QMetaType::QString);
            break;
        }
    }
}

void TestCatalogue::conditionsNameExistingRowsAndChoices()
{
    // Counts the conditions actually seen, so the test cannot pass just because the condition
    // fields came out empty.
    int conditions = 0;
    for (const SettingDefinition &row : settingDefinitions()) {
        // Both fields share one syntax and get the same checks; which of them a condition came
        // from does not matter here.
        for (const QString &condition : {row.activeWhen, row.inactiveWhen}) {
            if (condition.isEmpty())
                continue;
            ++conditions;
            // For "upscaling.upscaler=off" the sign is at position 18, so left(18) gives the id
            // and mid(19) gives "off". Without a sign, indexOf returns -1 and the whole text is
            // the id.
            const qsizetype equals = condition.indexOf(u'=');
            const QString targetId = equals < 0 ? condition : condition.left(equals);
            const SettingDefinition *target = findSettingDefinition(targetId);
            const QByteArray where = (row.id + QStringLiteral(": ") + condition).toUtf8();
            // The null check must come first, as the lines below read through the pointer. A
            // misspelt id ends the test here, with the row and the condition in the message.
            QVERIFY2(target, where.constData());
            // A row that depended on itself could switch itself off with no way back. Comparing
            // addresses works because lookup returns a pointer into the same list this loop walks,
            // which lookupReturnsRowsOfTheOneCatalogue checks.
            QVERIFY2(target != &row, where.constData());
            if (equals < 0) {
                // A bare id means "while that row is on": only a switch can be on.
                QVERIFY2(target->type == T::Switch, where.constData());
            } else {
                const QString value = condition.mid(equals + 1);
                // The target's type needs no check of its own: a switch or slider has no choices,
                // so any_of over the empty list is false and the condition fails.
                QVERIFY2(std::any_of(target->choices.cbegin(), target->choices.cend(),
                                     [&](const SettingChoice &choice) { return choice.value == value; }),
                         where.constData());
            }
        }
    }
    // Seven activeWhen texts and four inactiveWhen texts. Change the number together with the
    // catalogue when a condition is added or removed.
    QCOMPARE(conditions, 11);
}

void TestCatalogue::choicesAreUniqueAndLabelled()
{
    for (const SettingDefinition &row : settingDefinitions()) {
        // A fresh set for each row, since values need to be unique only inside their own row:
        // "auto" and "off" occur in several.
        QSet<QString> values;
        for (const SettingChoice &choice : row.choices) {
            const QByteArray where = (row.id + u' ' + choice.value).toUtf8();
            QVERIFY2(!choice.value.isEmpty(), where.constData());
            QVERIFY2(!values.contains(choice.value), where.constData());
            values.insert(choice.value);
            // Both languages are required for choices. Unlike groups, helps and warnings, a choice
            // label may not be left out as a pair.
            QVERIFY2(!choice.labelRu.isEmpty() && !choice.labelEn.isEmpty(), where.constData());
        }
    }
}

void TestCatalogue::textsAreCompleteAndClean()
{
    // A control character is the sign of an escape gone wrong, such as "logs\r8..." in C++ source.
    static const QRegularExpression control(QStringLiteral("[\\x00-\\x1f\\x7f]"));
    int warnings = 0;
    for (const SettingDefinition &row : settingDefinitions()) {
        const QByteArray where = row.id.toUtf8();
        QVERIFY2(!row.labelRu.isEmpty() && !row.labelEn.isEmpty(), where.constData());
        // The texts come in pairs: a half-filled pair would show nothing in one language.
        QCOMPARE(row.groupRu.isEmpty(), row.groupEn.isEmpty());
        QCOMPARE(row.helpRu.isEmpty(), row.helpEn.isEmpty());
        QCOMPARE(row.warnRu.isEmpty(), row.warnEn.isEmpty());
        // By this point the pair is known to be filled or empty together, so counting the English
        // side is enough.
        if (!row.warnEn.isEmpty())
            ++warnings;
        for (const auto &[name, text] : textsOf(row)) {
            QVERIFY2(!text.contains(control), qPrintable(row.id + u' ' + name));
            // Leading or trailing white space would be hard to notice on screen. An empty text
            // passes, because trimming leaves it empty.
            QVERIFY2(text.trimmed() == text, qPrintable(row.id + u' ' + name));
        }
    }
    // Exactly one row carries a warning, and its wording is fixed below in both languages. A
    // second warning needs this count raised and, ideally, its own text comparison.
    QCOMPARE(warnings, 1);
    const SettingDefinition *asyncCompute =
        findSettingDefinition(QStringLiteral("experiments.CDPC_FB_ASYNC_COMPUTE"));
    QVERIFY(asyncCompute);
    QCOMPARE(
        asyncCompute->warnEn,
        QStringLiteral("The AQ line has caused device loss and a hang (128 fences) before; off by default."));
    QCOMPARE(asyncCompute->warnRu,
             QStringLiteral("Линия AQ в прошлом приводила к потере устройства и зависанию "
                            "(128 fences); выключена по умолчанию."));
    const SettingDefinition *profiler =
        findSettingDefinition(QStringLiteral("experiments.CDPC_R8_CP_PROFILE_CSV"));
    QVERIFY(profiler);
    // The doubled backslash stands for one real backslash in the text. The control character check
    // would notice a carriage return in its place, but not a backslash that was simply dropped;
    // this comparison catches both.
    QVERIFY(profiler->helpEn.contains(QStringLiteral("logs\\r8_cp_profile.csv")));
    QVERIFY(profiler->helpRu.contains(QStringLiteral("logs\\r8_cp_profile.csv")));
}

void TestCatalogue::kindsCarryOnlyTheirOwnFields()
{
    for (const SettingDefinition &row : settingDefinitions()) {
        const QByteArray where = row.id.toUtf8();
        if (row.type != T::Slider) {
            // These are also the values makeSettingDefinition leaves untouched, so a non-slider
            // that differs was given a range by mistake.
            QVERIFY2(row.minimum == 0 && row.maximum == 0 && row.step == 1, where.constData());
            QVERIFY2(row.unit.isEmpty(), where.constData());
        }
        // Works in both directions: a choice row needs at least one choice, and a switch, slider
        // or monitor row must have none.
        QCOMPARE(row.choices.isEmpty(), row.type != T::Choice);
        // Reads as "accepts free input implies choice": rows with neither flag pass whatever their
        // type.
        QVERIFY2(!(row.acceptsNumber || row.acceptsSize) || row.type == T::Choice, where.constData());
    }
}

void TestCatalogue::experimentRowsFollowTheirVariable()
{
    for (const SettingDefinition &row : settingDefinitions()) {
        const QByteArray where = row.id.toUtf8();
        // The flag and the section have to agree both ways, so the code below may rely on the flag
        // alone.
        QCOMPARE(row.experiment, row.section == S::Experiments);
        if (!row.experiment) {
            QVERIFY2(row.envOnValue.isEmpty() && row.envOffValue.isEmpty() && row.envAbsentValue.isEmpty(),
                     where.constData());
            continue;
        }
        QCOMPARE(row.table, QStringLiteral("Experiments"));
        QVERIFY2(row.key.startsWith(QStringLiteral("CDPC_")), where.constData());
        // Id and key are tied together: the key CDPC_R10_SPREAD requires the id
        // experiments.CDPC_R10_SPREAD. The other sections have no such rule; shaders.maxSize, for
        // one, has the key maxSizeMiB.
        QCOMPARE(row.id, QStringLiteral("experiments.") + row.key);
        QVERIFY2(!row.groupEn.isEmpty() && !row.helpEn.isEmpty(), where.constData());
        if (row.type == T::Switch) {
            // The "on" text varies by row, such as 1, 256 or native, so only its presence is
            // checked here and the golden table holds the exact value.
            QVERIFY2(!row.envOnValue.isEmpty() && row.envAbsentValue.isEmpty(), where.constData());
        } else {
            QCOMPARE(row.type, T::Choice);
            // A choice has several values and no single on or off, so both texts stay empty. Its
            // envAbsentValue is left to the golden table.
            QVERIFY2(row.envOnValue.isEmpty() && row.envOffValue.isEmpty(), where.constData());
        }
    }
}

void TestCatalogue::lookupFindsEveryRowAndNothingElse_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("index");
    // An index of -1 marks an id that must not be found; other indexes are catalogue positions.
    // The last row is 54 because the list has 55 rows, so this number moves when a setting is
    // added.
    QTest::newRow("first row") << QStringLiteral("display.monitor") << 0;
    QTest::newRow("last row") << QStringLiteral("experiments.CDPC_R8_CP_PROFILE_CSV") << 54;
    // Lookup is case-sensitive and goes by the full id: a different capital, a bare key or a
    // variable name without its "experiments." prefix finds nothing.
    QTest::newRow("other case") << QStringLiteral("Display.monitor") << -1;
    QTest::newRow("empty") << QString() << -1;
    QTest::newRow("key, not id") << QStringLiteral("maxSizeMiB") << -1;
    QTest::newRow("bare variable") << QStringLiteral("CDPC_CP_MODE") << -1;
    // These three ids exist as shared constants but have no catalogue row, so code that looks them
    // up gets a null pointer.
    QTest::newRow("launch profile") << launchProfileSettingId << -1;
    QTest::newRow("window mode") << windowModeSettingId << -1;
    QTest::newRow("window size") << windowSizeSettingId << -1;
}

void TestCatalogue::lookupFindsEveryRowAndNothingElse()
{
    QFETCH(QString, id);
    QFETCH(int, index);
    const SettingDefinition *found = findSettingDefinition(id);
    if (index < 0)
        QCOMPARE(found, nullptr);
    else
        QCOMPARE(found, &settingDefinitions().at(index));
}

void TestCatalogue::lookupReturnsRowsOfTheOneCatalogue()
{
    const QList<SettingDefinition> &first = settingDefinitions();
    // Two calls must give the same list object. Pointers from findSettingDefinition and references
    // taken from the list would otherwise belong to different copies.
    QCOMPARE(&settingDefinitions(), &first);
    for (const SettingDefinition &row : first)
        QCOMPARE(findSettingDefinition(row.id), &row);
    // The constants are spelled out because no catalogue row would reveal a change in them.
    QCOMPARE(launchProfileSettingId, QStringLiteral("launch.profile"));
    QCOMPARE(windowModeSettingId, QStringLiteral("display.windowMode"));
    QCOMPARE(windowSizeSettingId, QStringLiteral("display.windowSize"));
}

void TestCatalogue::buildersSetTheirFieldsAndLeaveTheRest()
{
    const SettingDefinition plain =
        makeSettingDefinition(QStringLiteral("a.b"), QStringLiteral("T"), QStringLiteral("k"), S::Effects,
                              T::Slider, QStringLiteral("ру"), QStringLiteral("en"));
    QCOMPARE(plain.id, QStringLiteral("a.b"));
    QCOMPARE(plain.table, QStringLiteral("T"));
    QCOMPARE(plain.key, QStringLiteral("k"));
    QCOMPARE(plain.section, S::Effects);
    QCOMPARE(plain.type, T::Slider);
    QCOMPARE(plain.labelRu, QStringLiteral("ру"));
    QCOMPARE(plain.labelEn, QStringLiteral("en"));
    // The rest must keep its neutral state, since callers fill in only what their kind of row
    // needs. The step starts at 1 and not 0, the value that non-slider rows are required to keep.
    QVERIFY(plain.choices.isEmpty() && plain.groupEn.isEmpty() && plain.helpEn.isEmpty());
    QVERIFY(plain.minimum == 0 && plain.maximum == 0 && plain.step == 1);
    QVERIFY(plain.defaultValue.isNull());
    QVERIFY(plain.needs == 0 && plain.gameNeeds == 0);
    QVERIFY(!plain.acceptsNumber && !plain.acceptsSize && !plain.experiment);

    // Not const, because setSettingHelp changes this same object further down.
    SettingDefinition experiment =
        makeExperimentDefinition(QStringLiteral("CDPC_X"), QStringLiteral("гр"), QStringLiteral("gr"),
                                 QStringLiteral("on"), QStringLiteral("0"), QStringLiteral("мт"),
                                 QStringLiteral("lb"), QStringLiteral("пм"), QStringLiteral("hp"));
    // The id, table, section, type and flag are not passed in: the builder derives the id from the
    // variable name and sets the others itself.
    QCOMPARE(experiment.id, QStringLiteral("experiments.CDPC_X"));
    QCOMPARE(experiment.table, QStringLiteral("Experiments"));
    QCOMPARE(experiment.key, QStringLiteral("CDPC_X"));
    QCOMPARE(experiment.section, S::Experiments);
    QCOMPARE(experiment.type, T::Switch);
    QVERIFY(experiment.experiment);
    QCOMPARE(experiment.groupRu, QStringLiteral("гр"));
    QCOMPARE(experiment.groupEn, QStringLiteral("gr"));
    QCOMPARE(experiment.envOnValue, QStringLiteral("on"));
    QCOMPARE(experiment.envOffValue, QStringLiteral("0"));
    QCOMPARE(experiment.labelRu, QStringLiteral("мт"));
    QCOMPARE(experiment.labelEn, QStringLiteral("lb"));
    QCOMPARE(experiment.helpRu, QStringLiteral("пм"));
    QCOMPARE(experiment.helpEn, QStringLiteral("hp"));
    QVERIFY(experiment.defaultValue.isNull() && experiment.envAbsentValue.isEmpty());

    // Help is already set by the builder, so this shows that the call replaces both languages and
    // does not append to them.
    setSettingHelp(experiment, QStringLiteral("новый"), QStringLiteral("new"));
    QCOMPARE(experiment.helpRu, QStringLiteral("новый"));
    QCOMPARE(experiment.helpEn, QStringLiteral("new"));
}

// Runs on QCoreApplication without a GUI, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
