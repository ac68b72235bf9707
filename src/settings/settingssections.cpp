// The structure the settings page draws: five sections of titled groups of row maps, each row
// with its control, its choices and its availability.

#include "settings/settingsmanager.h"

#include "settings/settingcatalogue.h"

#include <QSet>

#include <algorithm>

namespace Launcher {

namespace {

// updateSections walks the catalogue once for each section, turns definitions into maps through
// rowMap, and puts in the launch profile, window mode and window size rows, which are built by
// hand. The maps describe structure and carry no current value of a row; the saved value is read
// only to decide which choices to list. Labels and reasons are fixed as text during the build, so
// the profile, language, monitors and capabilities must be set beforehand, and a change in any of
// them shows only after another build.
const QString idKey = QStringLiteral("id");
const QString labelKey = QStringLiteral("label");
const QString valueKey = QStringLiteral("value");
const QString enabledKey = QStringLiteral("enabled");
const QString reasonKey = QStringLiteral("reason");
const QString availableKey = QStringLiteral("available");
const QString choicesKey = QStringLiteral("choices");
const QString typeKey = QStringLiteral("type");
const QString helpKey = QStringLiteral("help");
const QString fileKeyKey = QStringLiteral("fileKey");

// A monitor row is drawn with the same control as a choice row; it differs only in how rowMap
// fills its list.
QString typeName(SettingType type)
{
    switch (type) {
    case SettingType::Switch:
        return QStringLiteral("switch");
    case SettingType::Slider:
        return QStringLiteral("slider");
    case SettingType::Choice:
    case SettingType::Monitor:
        break;
    }
    return QStringLiteral("choice");
}

// A choice of the three rows the manager adds itself: always enabled, no reason.
QVariantMap plainChoice(const QString &value, const QString &label)
{
    return {{valueKey, value}, {labelKey, label}, {enabledKey, true}};
}

// The id and icon are read as Latin-1 and must stay plain ASCII, while both titles go through
// pick.
struct SectionInfo
{
    SettingSection section;
    const char *id;
    const char *titleEn;
    const char *titleRu;
    const char *icon;
};

// The order of this table is the order of the sections in the built list.
const SectionInfo sectionInfos[] = {
    {SettingSection::Display, "display", "Display", "Экран", "monitor"},
    {SettingSection::Rendering, "rendering", "Rendering", "Рендеринг", "layers"},
    {SettingSection::Effects, "effects", "Effects", "Эффекты", "sparkles"},
    {SettingSection::Game, "game", "Game", "Игра", "gamepad"},
    {SettingSection::Experiments, "experiments", "Experimental", "Экспериментальные", "flask"},
};

// Every entry must satisfy parseWindowSize. A text it refused would leave the size at 0 by 0,
// which passes the monitor check in windowSizeRow on any computer.
const char *const windowSizePresets[] = {"1280x720",  "1366x768",  "1600x900", "1920x1080",
                                         "2560x1440", "3200x1800", "3840x2160"};

} // namespace

// The choice list of one row: a value is listed once, the earliest addition wins.
class SettingsManager::ChoiceList
{
public:
    // An empty reason makes the choice enabled; any other text disables it and is handed on as the
    // explanation. The empty string is a valid value and is tracked like the others: the primary
    // display entry uses it.
    void add(const QString &value, const QString &label, const QString &reason)
    {
        if (m_values.contains(value))
            return;
        m_values.insert(value);
        m_list.append(QVariantMap{
            {valueKey, value}, {labelKey, label}, {enabledKey, reason.isEmpty()}, {reasonKey, reason}});
    }
    // Disabled choices count too, so a saved value whose choice is unavailable is not listed a
    // second time as a value from the file.
    bool contains(const QString &value) const { return m_values.contains(value); }
    QVariantList list() const { return m_list; }

private:
    QVariantList m_list;
    QSet<QString> m_values;
};

// Builds the map of one catalogue row. An unavailable row is still returned, with its reason, so
// that the page can show it disabled.
QVariantMap SettingsManager::rowMap(const SettingDefinition &definition) const
{
    QString unit = definition.unit;
    if (m_russian && unit == QLatin1String("MiB"))
        unit = QStringLiteral("МиБ");
    const QString reason = definitionUnavailableReason(definition);
    // This can be true only with a profile present, which is what allows the unverified reason to
    // be read from the profile further down.
    const bool unverified = m_profile && m_profile->unverifiedSettings.contains(definition.id);

    ChoiceList choices;
    if (definition.type == SettingType::Monitor) {
        QString primaryName;
        for (const MonitorInfo &monitor : m_monitors) {
            if (monitor.primary)
                primaryName = monitor.name;
        }
        const QString primarySuffix =
            primaryName.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(primaryName);
        // The empty value stands for whichever display is primary and is added first, so it is
        // listed even when no monitor was found. The name in brackets appears only when a primary
        // monitor with a name is known.
        choices.add(QString(), pick("Основной монитор%1", "Primary display%1").arg(primarySuffix), QString());
        for (const MonitorInfo &monitor : m_monitors) {
            // The monitor's name is the stored value, so two monitors with the same name give one
            // entry, that of the first. All the texts are passed to a single arg call, which fills
            // the places in one pass and leaves a percent sign within a name alone.
            choices.add(monitor.name,
                        QStringLiteral("%1 — %2 × %3, %4 %5")
                            .arg(monitor.name, QString::number(monitor.width),
                                 QString::number(monitor.height), QString::number(monitor.refreshRate),
                                 pick("Гц", "Hz")),
                        QString());
        }
        // A saved monitor that is not connected stays in the list and stays enabled; without the
        // entry the row would have no choice matching its value. It is added after the connected
        // ones so that their labels win.
        const QString saved = savedValue(definition.id).toString();
        if (!saved.isEmpty() && !choices.contains(saved)) {
            choices.add(saved,
                        pick("%1 (не подключён — откроется на основном)",
                             "%1 (not connected: the primary display is used)")
                            .arg(saved),
                        QString());
        }
    } else {
        for (const SettingChoice &choice : definition.choices)
            choices.add(choice.value, pick(choice.labelRu, choice.labelEn), choiceUnavailableReason(choice));
        if (definition.type == SettingType::Choice) {
            // A value written by hand or by the game that no listed choice has.
            const QString saved = savedValue(definition.id).toString();
            // For a row that accepts sizes, a saved "1800x1000" that no choice lists appears as
            // "1800 × 1000 (from the file)", while the value behind it keeps the stored spelling.
            if (!saved.isEmpty() && !choices.contains(saved)) {
                const QString shown = definition.acceptsSize ? windowSizeLabel(saved) : saved;
                choices.add(saved, pick("%1 (из файла)", "%1 (from the file)").arg(shown), QString());
            }
        }
    }

    return {
        {idKey, definition.id},
        {labelKey, pick(definition.labelRu, definition.labelEn)},
        {helpKey, pick(definition.helpRu, definition.helpEn)},
        {QStringLiteral("warn"), pick(definition.warnRu, definition.warnEn)},
        {QStringLiteral("unit"), unit},
        {QStringLiteral("min"), double(definition.minimum)},
        {QStringLiteral("max"), double(definition.maximum)},
        {QStringLiteral("step"), double(definition.step)},
        {QStringLiteral("experiment"), bool(definition.experiment)},
        {QStringLiteral("envName"), definition.experiment ? definition.key : QString()},
        {fileKeyKey, QStringLiteral("[%1] %2").arg(definition.table, definition.key)},
        {typeKey, typeName(definition.type)},
        {availableKey, reason.isEmpty()},
        {reasonKey, reason},
        {QStringLiteral("unverified"), unverified},
        {QStringLiteral("unverifiedReason"),
         unverified ? pick(m_profile->unverifiedReasonRu, m_profile->unverifiedReasonEn) : QString()},
        {choicesKey, choices.list()},
    };
}

// This row comes from launcher.toml rather than the settings catalogue, so its texts and choices
// are written out here. The choice values are the profile names the manager itself uses, and must
// match them exactly.
QVariantMap SettingsManager::launchProfileRow() const
{
    return {
        {idKey, launchProfileSettingId},
        {typeKey, QStringLiteral("choice")},
        {labelKey, pick("Профиль переменных запуска", "Launch variables profile")},
        {helpKey,
         pick("Те же профили, что во встроенном лаунчере игры (launcher.toml): «Стандартный» = "
              "play.cmd, «Экспериментальный» = play_experimental.cmd (линия async compute).",
              "The same profiles as the game's built-in launcher (launcher.toml): Standard = play.cmd, "
              "Experimental = play_experimental.cmd (the async compute line).")},
        {QStringLiteral("warn"),
         pick("Экспериментальный профиль включает линию AQ, которая в прошлом приводила "
              "к потере устройства.",
              "The experimental profile turns on the AQ line, which has caused device "
              "loss before.")},
        {availableKey, true},
        {fileKeyKey, QStringLiteral("launcher.toml: profile")},
        {choicesKey, QVariantList{plainChoice(QStringLiteral("standard"),
                                              pick("Стандартный (рекомендуется)", "Standard (recommended)")),
                                  plainChoice(QStringLiteral("experimental"),
                                              pick("Экспериментальный", "Experimental"))}},
    };
}

// One row stands for two stored keys, fullscreen and fullscreenMode, which updateSections
// therefore leaves out.
QVariantMap SettingsManager::windowModeRow() const
{
    // Pending edits do not count when exclusive mode is looked for: after the user picks another
    // mode, the exclusive entry remains available until the files themselves say otherwise and the
    // list is rebuilt.
    QVariantList choices{
        plainChoice(QStringLiteral("windowed"), pick("В окне", "Windowed")),
        plainChoice(QStringLiteral("borderless"), pick("Полноэкранный без рамки", "Borderless full screen"))};
    // Exclusive full screen is offered only to show what the file already says.
    if (savedValue(windowModeSettingId).toString() == QLatin1String("exclusive"))
        choices.append(plainChoice(QStringLiteral("exclusive"),
                                   pick("Эксклюзивный (из файла)", "Exclusive (from the file)")));

    // The help text is borrowed from the stored fullscreen row, which has no row of its own on the
    // page; the help is empty if the catalogue lacks it.
    const SettingDefinition *fullscreen = findSettingDefinition(QStringLiteral("display.fullscreen"));
    return {
        {idKey, windowModeSettingId},
        {typeKey, QStringLiteral("choice")},
        {labelKey, pick("Режим окна", "Window mode")},
        {helpKey, fullscreen ? pick(fullscreen->helpRu, fullscreen->helpEn) : QString()},
        {availableKey, true},
        {fileKeyKey, QStringLiteral("[Display] fullscreen, fullscreenMode")},
        {choicesKey, choices},
    };
}

QVariantMap SettingsManager::windowSizeRow() const
{
    // Width and height are maximised separately and may come from different monitors: 2560 × 1080
    // beside 1920 × 1200 gives a limit of 2560 × 1200, which keeps 1920x1080 and drops 2560x1440.
    int largestWidth = 0;
    int largestHeight = 0;
    for (const MonitorInfo &monitor : m_monitors) {
        largestWidth = std::max(largestWidth, int(monitor.width));
        largestHeight = std::max(largestHeight, int(monitor.height));
    }

    QVariantList choices;
    QStringList offered;
    for (const char *preset : windowSizePresets) {
        const QString size = QLatin1String(preset);
        int width = 0;
        int height = 0;
        parseWindowSize(size, width, height);
        // With no monitor known the largest width is still 0, and every preset is offered instead
        // of none.
        if (largestWidth < 1 || (width <= largestWidth && height <= largestHeight)) {
            offered.append(size);
            choices.append(plainChoice(size, windowSizeLabel(size)));
        }
    }
    // A saved size is kept selectable even when the filter dropped it: on a single 1920 × 1080
    // monitor, a saved 2560x1440 is added at the end as "2560 × 1440 (from the file)".
    const QString saved = savedValue(windowSizeSettingId).toString();
    if (!offered.contains(saved))
        choices.append(plainChoice(saved, windowSizeLabel(saved) + pick(" (из файла)", " (from the file)")));

    return {
        {idKey, windowSizeSettingId},
        {typeKey, QStringLiteral("choice")},
        {labelKey, pick("Размер окна", "Window size")},
        {helpKey,
         pick("Размер окна игры в оконном режиме (игра запоминает и размер, изменённый мышью).",
              "The game window's size when windowed (the game also keeps a size set with the mouse).")},
        {availableKey, true},
        {fileKeyKey, QStringLiteral("[Display] width, height")},
        {choicesKey, choices},
    };
}

// Rebuilds the whole list from nothing and leaves it empty when no game is chosen. It emits no
// signal itself, so announcing the new structure is up to the caller.
void SettingsManager::updateSections()
{
    m_sections.clear();
    if (!m_profile)
        return;

    // These stored rows are edited through the window mode and window size rows; listing them as
    // well would give two controls for the same keys.
    const QStringList composedRows = {QStringLiteral("display.fullscreen"),
                                      QStringLiteral("display.fullscreenMode"),
                                      QStringLiteral("display.width"), QStringLiteral("display.height")};

    for (const SectionInfo &info : sectionInfos) {
        QString groupTitle;
        QVariantList rows;
        QVariantList groups;
        int available = 0;
        int total = 0;
        // Moves the collected rows into a finished group and does nothing when there are none, so
        // no empty group is made. It must run before groupTitle changes, since it reads the title
        // at the time of the call, and once more after the last row.
        const auto closeGroup = [&] {
            if (!rows.isEmpty())
                groups.append(
                    QVariantMap{{QStringLiteral("title"), groupTitle}, {QStringLiteral("rows"), rows}});
            rows.clear();
        };

        // The launch profile gets a group of its own, closed at once, ahead of the catalogue's
        // experimental rows.
        const bool experiments = info.section == SettingSection::Experiments;
        if (experiments) {
            groupTitle = pick("Профиль запуска", "Launch profile");
            rows.append(launchProfileRow());
            closeGroup();
        }

        for (const SettingDefinition &definition : settingDefinitions()) {
            if (definition.section != info.section || composedRows.contains(definition.id))
                continue;
            const QString title = pick(definition.groupRu, definition.groupEn);
            // A row without a group title joins the group before it. Titles are compared with the
            // current group only: the sequence A, empty, B, A gives three groups, A with two rows,
            // then B, then a second A, so rows of one group must be neighbours in the catalogue.
            if (!title.isEmpty() && title != groupTitle) {
                closeGroup();
                groupTitle = title;
            }
            const QVariantMap row = rowMap(definition);
            ++total;
            // Only availability is counted. A row that is merely inactive under the present values
            // still counts as available.
            if (row.value(availableKey).toBool())
                ++available;
            rows.append(row);
            // The two composite rows have no definition to be reached by, so they are placed right
            // after the monitor row and depend on it being in the catalogue. They are counted by
            // hand: the monitor row and these two add 3 to the total, and the four stored rows add
            // nothing.
            if (definition.id == QLatin1String("display.monitor")) {
                rows.append(windowModeRow());
                rows.append(windowSizeRow());
                total += 2;
                available += 2;
            }
        }
        closeGroup();

        // The added 1 is the launch profile row, which the loop over the catalogue did not count:
        // 4 available experiments out of 6 are reported as 5 out of 7.
        m_sections.append(QVariantMap{
            {idKey, QLatin1String(info.id)},
            {QStringLiteral("title"), pick(info.titleRu, info.titleEn)},
            {QStringLiteral("icon"), QLatin1String(info.icon)},
            {QStringLiteral("groups"), groups},
            {availableKey, available + (experiments ? 1 : 0)},
            {QStringLiteral("total"), total + (experiments ? 1 : 0)},
        });
    }
}

} // namespace Launcher
