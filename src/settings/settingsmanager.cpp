/*
 * Reads a game's settings and answers what value, default and state each row has. A value is
 * sought in the pending edits, then in the user's file, then among the defaults, which come from
 * the launch environment for experiments and from the product file or the catalogue for other
 * rows. setGame chooses the files and starts the first load; reloadAndAnnounce repeats it, renews
 * the watch and sends the signals. Changes on disk arrive through the watcher and a short timer,
 * and replace what is shown only while no edit is pending. Window mode and window size are
 * assembled from two stored rows each.
 */
#include "settings/settingsmanager.h"

#include "settings/settingcatalogue.h"

#include "game/language.h"
#include "game/paths.h"
#include "settings/settingsmanager_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Launcher {

using namespace SettingsInternal;

namespace SettingsInternal {

// An empty list means that the row is stored under its own id. isPending reads positions 0 and 1,
// so a composite row has to name two parts here.
QStringList storedRowsOf(const QString &id)
{
    if (id == windowModeSettingId)
        return {fullscreenId, fullscreenModeId};
    if (id == windowSizeSettingId)
        return {widthId, heightId};
    return {};
}

// Finds the first place in the file where a catalogue table is set without a header. `table` is
// written only when an entry is returned and must not be null; save() and readUserFile both refuse
// to write over a file for which this finds something.
const TomlEntry *headerlessCatalogueTable(const TomlDocument &document, QString *table)
{
    // Built once, at the first call: each table name of the catalogue, without repeats.
    static const QStringList tables = [] {
        QStringList names;
        for (const SettingDefinition &definition : settingDefinitions()) {
            if (!names.contains(definition.table))
                names.append(definition.table);
        }
        return names;
    }();
    const TomlEntry *first = nullptr;
    for (const QString &name : tables) {
        const TomlEntry *entry = document.entryDefiningTable(QStringList{name});
        // The tables are tried in catalogue order, not file order, so the smallest line wins: with
        // hits at 7 and then 3, the one at 3 is reported.
        if (entry && (!first || entry->firstLine < first->firstLine)) {
            first = entry;
            *table = name;
        }
    }
    return first;
}

} // namespace SettingsInternal

namespace {

// Where a number from a file stands against a 64-bit integer.
enum class SettingNumber { NotNumber, Beyond64Bits, Fits };

// `number` is written only when the result is Fits; in the other cases it keeps what the caller
// put there.
SettingNumber settingInteger(const QVariant &value, qint64 *number)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        *number = value.toLongLong();
        return SettingNumber::Fits;
    case QMetaType::ULongLong:
        // An unsigned value above 9223372036854775807 would turn negative as a qint64.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return SettingNumber::Beyond64Bits;
        *number = value.toLongLong();
        return SettingNumber::Fits;
    case QMetaType::Float:
    case QMetaType::Double: {
        // Infinity, NaN and huge numbers have no integer; converting them would give garbage.
        const double d = value.toDouble();
        // The bounds are -2^63 and 2^63, both exact as doubles. The upper one is excluded because
        // the largest qint64 is 2^63 - 1, which a double cannot hold exactly.
        if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            return SettingNumber::Beyond64Bits;
        *number = value.toLongLong();
        return SettingNumber::Fits;
    }
    default:
        return SettingNumber::NotNumber;
    }
}

// Decides whether a text from the file is valid for a Choice row: a listed value, or a free number
// or size where the row allows one.
bool acceptsChoiceText(const SettingDefinition &definition, const QString &text)
{
    for (const SettingChoice &choice : definition.choices) {
        if (choice.value == text)
            return true;
    }
    if (definition.acceptsNumber) {
        bool ok = false;
        const int number = text.toInt(&ok, 10);
        // `ok` is false for a text such as "85%", so it is refused and not read as 85. With 20 to
        // 1000 allowed, "20" passes and "19" does not.
        if (ok && number >= 20 && number <= 1000)
            return true;
    }
    int width = 0;
    int height = 0;
    // Only the form counts here; the parsed width and height are dropped.
    return definition.acceptsSize && parseWindowSize(text, width, height);
}

// The switch decides first: with fullscreen off the mode text is ignored. With it on, any text but
// the exclusive one reads as borderless.
QVariant windowModeOf(const QVariant &fullscreen, const QVariant &fullscreenMode)
{
    if (!fullscreen.toBool())
        return windowedMode;
    return fullscreenMode.toString() == exclusiveMode ? exclusiveMode : borderlessMode;
}

// 1920 and 1080 give "1920x1080", the form that parseWindowSize takes apart again.
QVariant windowSizeOf(const QVariant &width, const QVariant &height)
{
    return QStringLiteral("%1x%2").arg(width.toLongLong()).arg(height.toLongLong());
}

// A composite row's value assembled from its stored rows, each read by `read`.
template <typename Read> QVariant composedValue(const QString &id, Read read)
{
    if (id == windowModeSettingId)
        return windowModeOf(read(fullscreenId), read(fullscreenModeId));
    // Any id but the window mode ends up here, so callers have to ask isCompositeRow first.
    return windowSizeOf(read(widthId), read(heightId));
}

// Must name the same ids as storedRowsOf and composedValue; an id known to only one of them would
// be read one way and edited another.
bool isCompositeRow(const QString &id)
{
    return id == windowModeSettingId || id == windowSizeSettingId;
}

} // namespace

SettingsManager::SettingsManager(QObject *parent)
    : QObject(parent)
{
    // Each signal of the watcher starts the timer afresh, so a burst of changes from one save
    // leads to a single read, 150 ms after the last of them.
    m_fileSettle.setSingleShot(true);
    m_fileSettle.setInterval(150);
    connect(&m_fileSettle, &QTimer::timeout, this, &SettingsManager::followFileOnDisk);
    // The folder too: an editor's or the game's save replaces the file by a new one, which a
    // watch on the file alone stops seeing.
    connect(&m_fileWatcher, &QFileSystemWatcher::fileChanged, &m_fileSettle, qOverload<>(&QTimer::start));
    connect(&m_fileWatcher, &QFileSystemWatcher::directoryChanged, &m_fileSettle,
            qOverload<>(&QTimer::start));
}

SettingsManager::~SettingsManager() = default;

QString SettingsManager::pick(const QString &russianText, const QString &englishText) const
{
    return pickText(m_russian, russianText, englishText);
}

QString SettingsManager::pick(const char *russianText, const char *englishText) const
{
    return pickText(m_russian, russianText, englishText);
}

QString SettingsManager::launcherStateFile() const
{
    if (!m_profile)
        return {};
    return userSettingsRoot() + QLatin1Char('/') + m_profile->productId + QStringLiteral("/launcher.toml");
}

// Switches to another game, or to none with a null profile. The profile is kept as a pointer and
// used by later calls, so it has to live until the next setGame.
void SettingsManager::setGame(const GameProfile *profile, const QString &productFile, const QString &exeDir,
                              const QList<GpuInfo> &gpus, const QList<MonitorInfo> &monitors)
{
    m_profile = profile;
    m_productFile = productFile;
    m_exeDir = exeDir;
    m_gpus = gpus;
    m_monitors = monitors;
    m_userFile = profile ? userSettingsRoot() + QLatin1Char('/') + profile->productId +
                               QStringLiteral("/settings.toml")
                         : QString();

    // An empty folder must be ruled out first: QDir would resolve the file name against the
    // current directory.
    const auto besideExe = [this](const char *fileName) {
        return !m_exeDir.isEmpty() && QFileInfo(QDir(m_exeDir).filePath(QLatin1String(fileName))).isFile();
    };
    // The DLSS bits need both a fitting card and the library beside the game; the NVIDIA bit needs
    // the card alone, the FidelityFX bit the library alone.
    m_capabilities = 0;
    if (hasNvidiaRtxGpu(m_gpus) && besideExe("nvngx_dlss.dll"))
        m_capabilities |= int(SettingsCapability::Dlss);
    if (hasNvidiaRtx40Gpu(m_gpus) && besideExe("nvngx_dlssg.dll"))
        m_capabilities |= int(SettingsCapability::DlssFrameGeneration);
    if (hasNvidiaGpu(m_gpus))
        m_capabilities |= int(SettingsCapability::NvidiaGpu);
    if (besideExe("amd_fidelityfx_vk.dll"))
        m_capabilities |= int(SettingsCapability::FidelityFx);

    // Edits are kept by setting id, and ids are not tied to a game: left here, they would be
    // applied to the next one.
    m_pending.clear();
    // watchUserFile returns at once when there is no user file, so without this step the previous
    // game's paths would stay watched.
    if (const QStringList watched = m_fileWatcher.files() + m_fileWatcher.directories(); !watched.isEmpty())
        m_fileWatcher.removePaths(watched);
    reloadAndAnnounce();
}

// Replaces all that was read from disk: defaults, user file and launch profile. save() passes the
// document it has just written, which spares another read of the user file; pending edits are not
// touched.
void SettingsManager::loadFiles(const TomlDocument *writtenUserDoc)
{
    m_productDoc = TomlDocument();
    m_userDoc = TomlDocument();
    m_fileProblem = {};

    // The defaults file is read as detection reads it: its leading part at most.
    if (!m_productFile.isEmpty() && !readTomlFile(m_productFile, m_productDoc,
                                                  static_cast<TomlError *>(nullptr), TomlFileLimit::ReadHead))
        m_productDoc = TomlDocument();

    // Either branch below takes the newest content, so the notice about an outside change has
    // served its purpose.
    m_changedOutside = false;
    if (writtenUserDoc) {
        // No problem needs recording: save() gives up on an unreadable file or a headerless table
        // before it writes.
        m_userDoc = *writtenUserDoc;
        m_userFileExists = true;
    } else {
        UserFileRead read = readUserFile();
        m_userDoc = std::move(read.document);
        m_userFileExists = read.exists;
        m_fileProblem = read.problem;
    }

    // The standard profile is the fallback for a state file that is absent, unreadable or holds
    // any other text.
    m_launchProfile = standardProfile;
    TomlDocument state;
    if (readTomlFile(launcherStateFile(), state) &&
        state.value(QString(), QStringLiteral("profile"), QVariant()).toString() == experimentalProfile)
        m_launchProfile = experimentalProfile;
}

// Reads the file without changing the manager, so that followFileOnDisk can compare the result
// with what is loaded before deciding to take it over.
SettingsManager::UserFileRead SettingsManager::readUserFile() const
{
    UserFileRead read;
    // A file that does not exist is no problem: the document stays empty and the rows show their
    // defaults.
    if (m_userFile.isEmpty() || !QFileInfo::exists(m_userFile))
        return read;
    read.exists = true;
    using Kind = UserFileProblem::Kind;
    if (!readTomlFile(m_userFile, read.document, &read.problem.error)) {
        read.problem.kind = Kind::Unreadable;
        // Nothing parsed before the error is kept, so the rows show defaults and not half a file.
        read.document = TomlDocument();
    } else if (QString table; const TomlEntry *entry = headerlessCatalogueTable(read.document, &table)) {
        // The rest of the file is shown as it is; no save may go over it.
        read.problem.kind = Kind::HeaderlessTable;
        read.problem.table = table;
        read.problem.line = entry->firstLine + 1;
    }
    return read;
}

QString SettingsManager::problemText(const UserFileProblem &problem) const
{
    const QString file = QDir::toNativeSeparators(m_userFile);
    switch (problem.kind) {
    case UserFileProblem::Kind::None:
        break;
    case UserFileProblem::Kind::Unreadable:
        return pick("Файл настроек %1 не читается (%2). Лаунчер его не перезапишет; игра при запуске "
                    "отложит его как .corrupt и начнёт с настроек по умолчанию.",
                    "The settings file %1 cannot be read (%2). The launcher will not overwrite it; at its "
                    "start the game sets it aside as .corrupt and uses the defaults.")
            .arg(file, problem.error.text(m_russian));
    case UserFileProblem::Kind::HeaderlessTable:
        return pick("Файл настроек %1 задаёт [%2] без заголовка таблицы — ключом с точкой или "
                    "встроенной таблицей (строка %3). Такие записи лаунчер не правит и файл не "
                    "перезапишет; чтобы менять эти значения здесь, запишите их под заголовком [%2].",
                    "The settings file %1 sets [%2] without a table header, through a dotted key "
                    "or an inline table (line %3). The launcher does not edit such entries and will "
                    "not overwrite the file; to change these values here, write them under a [%2] "
                    "header.")
            .arg(file, problem.table, QString::number(problem.line));
    }
    return {};
}

// An unreadable file has an empty document on both sides, so there a difference shows only in the
// problem itself.
bool SettingsManager::sameAsLoaded(const UserFileRead &read) const
{
    // Compared as the documents' text: the launcher's own save, read back, is no change.
    return read.exists == m_userFileExists && read.problem == m_fileProblem &&
           read.document.toByteArray() == m_userDoc.toByteArray();
}

void SettingsManager::watchUserFile()
{
    if (m_userFile.isEmpty())
        return;
    // The file's folder, or while it does not exist the nearest folder above it that does, so
    // that a file made later by hand, folders and all, is seen: each change there comes back
    // here and moves the watch down to the folders made meanwhile. A path drops out of the watch
    // when it is replaced or removed and is added again as soon as it exists again.
    QString folder = QFileInfo(m_userFile).absolutePath();
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).absolutePath();
        // A root folder is its own parent; without this check the loop would never end when even
        // the root is absent, as with a removed drive.
        if (parent == folder)
            break;
        folder = parent;
    }
    QStringList wanted{folder};
    if (QFileInfo::exists(m_userFile))
        wanted.append(m_userFile);
    // Paths left from an earlier state, such as a parent folder watched until the real one was
    // made, are dropped before the new ones are added.
    QStringList stale;
    for (const QString &path : m_fileWatcher.files() + m_fileWatcher.directories()) {
        if (!wanted.contains(path))
            stale.append(path);
    }
    if (!stale.isEmpty())
        m_fileWatcher.removePaths(stale);
    for (const QString &path : std::as_const(wanted)) {
        // Only paths that exist can be watched, and one already watched is not added twice.
        if (QFileInfo::exists(path) && !m_fileWatcher.files().contains(path) &&
            !m_fileWatcher.directories().contains(path))
            m_fileWatcher.addPath(path);
    }
}

// Runs when the timer fires after a change on disk. The watch is renewed before anything can
// return, since a replaced file drops out of it even when its content is the same.
void SettingsManager::followFileOnDisk()
{
    watchUserFile();
    if (!m_profile)
        return;
    const UserFileRead read = readUserFile();
    if (sameAsLoaded(read))
        return;
    // With no edits there is nothing to lose, so the new content is shown at once.
    if (m_pending.isEmpty()) {
        reloadAndAnnounce();
        return;
    }
    // The notice is already up; it stays until the next load clears the flag.
    if (m_changedOutside)
        return;
    // Only the flag is set. m_userDoc stays as loaded, so the values beside the user's edits do
    // not shift until a save, a revert or another reload.
    m_changedOutside = true;
    bumpRevision();
    Q_EMIT valuesChanged();
}

QString SettingsManager::fileChangedNotice() const
{
    if (!m_changedOutside)
        return {};
    return pick("Файл настроек изменён вне лаунчера. Сохранение запишет в него только ваши правки, "
                "остальные строки останутся как есть; «Отменить» покажет файл таким, какой он сейчас.",
                "The settings file was changed outside the launcher. Saving writes only your edits into "
                "it and keeps its other lines as they are; Revert shows the file as it is now.");
}

namespace {

// The result can point into `document`, so it must not outlive or be used after a change to it.
// The ordinary entry under a table header is tried first, the dotted form second.
const TomlEntry *settingEntryIn(const TomlDocument &document, const SettingDefinition &definition)
{
    const int index = document.indexOf(definition.table, definition.key);
    if (index >= 0)
        return &document.entries.at(index);
    // A file that sets the table through dotted keys ("Display.width = 1920" at the root) is
    // never saved over, but its values are shown as it sets them.
    return document.entryNamed(definition.table.isEmpty() ? QStringList{definition.key}
                                                          : QStringList{definition.table, definition.key});
}

} // namespace

QVariant SettingsManager::readFileValue(const SettingDefinition &definition, QString *issue) const
{
    return readFileValue(m_userDoc, definition, issue);
}

// Returns the file's value when the row can take it and the default otherwise. The reason for a
// refusal goes to `issue`, which may be null; it is not cleared on success, so callers pass an
// empty string.
QVariant SettingsManager::readFileValue(const TomlDocument &document, const SettingDefinition &definition,
                                        QString *issue) const
{
    if (!m_profile)
        return {};
    const TomlEntry *entry = settingEntryIn(document, definition);
    if (!entry) {
        // The keys of an inline table are kept as its text, never read one by one: the row
        // must not pass the default off as what the file sets.
        if (const TomlEntry *holder = document.entryNamed(QStringList{definition.table}); holder && issue)
            *issue = pick("[%1] задана в строке %2 без заголовка и здесь не читается",
                          "[%1] is set on line %2 without a header and is not read here")
                         .arg(definition.table, QString::number(holder->firstLine + 1));
        return defaultValue(definition);
    }

    const QVariant fileValue = entry->value;
    const auto refuse = [&](const QString &why) {
        if (issue)
            *issue = why;
        return defaultValue(definition);
    };

    switch (definition.type) {
    case SettingType::Switch:
        // The stored type itself is tested because QVariant would also convert 1 or "true" to a
        // bool.
        if (fileValue.typeId() == QMetaType::Bool)
            return fileValue;
        return refuse(pick("в файле не true/false", "not true/false in the file"));
    case SettingType::Slider: {
        qint64 number = 0;
        const SettingNumber kind = settingInteger(fileValue, &number);
        if (kind == SettingNumber::NotNumber)
            return refuse(pick("в файле не число", "not a number in the file"));
        // A number beyond what a 64-bit integer holds is refused as it stands, never wrapped.
        const QString written = kind == SettingNumber::Beyond64Bits ? QString::number(fileValue.toDouble())
                                                                    : QString::number(number);
        // The kind is tested first because `number` is still 0 for an oversized value, and 0 may
        // lie within the range. For a range of 0 to 100, a 150 in the file is refused, not cut to
        // 100.
        if (kind == SettingNumber::Beyond64Bits || double(number) < definition.minimum ||
            double(number) > definition.maximum)
            return refuse(
                pick("%1 вне диапазона %2…%3", "%1 is outside %2..%3")
                    .arg(written, QString::number(definition.minimum), QString::number(definition.maximum)));
        return QVariant(qlonglong(number));
    }
    case SettingType::Choice: {
        if (fileValue.typeId() != QMetaType::QString)
            return refuse(pick("в файле не строка", "not a string in the file"));
        const QString text = fileValue.toString();
        if (!acceptsChoiceText(definition, text))
            return refuse(
                pick("значение «%1» рантайм не принимает", "the runtime does not take \"%1\"").arg(text));
        return text;
    }
    case SettingType::Monitor:
        // Any string passes; it is not compared with the monitors connected now.
        if (fileValue.typeId() == QMetaType::QString)
            return fileValue;
        return refuse(pick("в файле не строка", "not a string in the file"));
    }
    return fileValue;
}

// The value a row has when the user's file does not set it. save() removes the line of an edit
// equal to this, so a change here also changes what gets written.
QVariant SettingsManager::defaultValue(const SettingDefinition &definition) const
{
    // Without a game nothing has a value, so nothing counts as modified either.
    if (!m_profile)
        return {};

    if (definition.experiment) {
        const QString *environmentValue = nullptr;
        // Held in a local because environmentValue points into it until the return.
        const Environment environment = launchEnvironment();
        // The loop runs on after a match so that the last pair wins. launchEnvironment puts the
        // experimental pairs after the standard ones: with X=0 in the first and X=1 in the second,
        // X counts as 1.
        for (const auto &pair : environment) {
            if (pair.first == definition.key)
                environmentValue = &pair.second;
        }
        if (definition.type != SettingType::Switch)
            return environmentValue ? *environmentValue : definition.envAbsentValue;
        // On needs the exact text: with an envOnValue of "1", "1" gives true, while "0" or an
        // absent variable gives false.
        return environmentValue && *environmentValue == definition.envOnValue;
    }

    // The product file overrides the catalogue only with a value of the row's own type; anything
    // else falls through to the built-in default at the end.
    if (m_productDoc.contains(definition.table, definition.key)) {
        const QVariant productValue = m_productDoc.value(definition.table, definition.key, QVariant());
        switch (definition.type) {
        case SettingType::Switch:
            if (productValue.typeId() == QMetaType::Bool)
                return productValue;
            break;
        case SettingType::Slider: {
            qint64 number = 0;
            if (settingInteger(productValue, &number) == SettingNumber::Fits)
                return QVariant(qlonglong(number));
            break;
        }
        case SettingType::Choice:
        case SettingType::Monitor:
            if (productValue.typeId() == QMetaType::QString)
                return productValue;
            break;
        }
    }
    return definition.defaultValue;
}

// A composite id calls this again for each of its parts, which are plain rows, so the recursion is
// one level deep.
QVariant SettingsManager::defaultValueFor(const QString &id) const
{
    if (!m_profile)
        return {};
    if (isCompositeRow(id))
        return composedValue(id, [this](const QString &part) { return defaultValueFor(part); });
    if (const SettingDefinition *definition = findSettingDefinition(id))
        return defaultValue(*definition);
    return {};
}

// Leaves pending edits out. setPendingValue compares a new edit with this and forgets the edit
// when it only restores what is saved.
QVariant SettingsManager::savedValue(const QString &id) const
{
    if (!m_profile)
        return {};
    if (isCompositeRow(id))
        return composedValue(id, [this](const QString &part) { return savedValue(part); });
    if (const SettingDefinition *definition = findSettingDefinition(id))
        return readFileValue(*definition);
    return {};
}

QVariant SettingsManager::value(const QString &id) const
{
    if (!m_profile)
        return {};
    // Edits are kept under the parts, never under the composite id, so this comes before the
    // lookup in m_pending. A pending width of 2560 over a saved height of 1080 gives "2560x1080".
    if (isCompositeRow(id))
        return composedValue(id, [this](const QString &part) { return value(part); });
    if (id == launchProfileSettingId)
        return m_launchProfile;
    const auto edit = m_pending.constFind(id);
    if (edit != m_pending.constEnd())
        return *edit;
    return savedValue(id);
}

// For a composite row the first part with a problem speaks for both.
QString SettingsManager::fileIssue(const QString &id) const
{
    QStringList ids = storedRowsOf(id);
    if (ids.isEmpty())
        ids.append(id);
    for (const QString &each : std::as_const(ids)) {
        const SettingDefinition *definition = findSettingDefinition(each);
        if (!definition)
            continue;
        QString issue;
        readFileValue(*definition, &issue);
        if (!issue.isEmpty())
            return issue;
    }
    return {};
}

// Compares with the default, not with the file: a saved value can be modified without being
// pending. Without a game both sides are null and count as equal.
bool SettingsManager::isModified(const QString &id) const
{
    if (id == launchProfileSettingId)
        return m_launchProfile != standardProfile;
    return !sameSettingValue(value(id), defaultValueFor(id));
}

bool SettingsManager::isPending(const QString &id) const
{
    const QStringList stored = storedRowsOf(id);
    if (stored.isEmpty())
        return m_pending.contains(id);
    return m_pending.contains(stored.at(0)) || m_pending.contains(stored.at(1));
}

QString SettingsManager::valueText(const QString &id) const
{
    const QVariant current = value(id);
    const SettingDefinition *definition = findSettingDefinition(id);
    if (definition && definition->type == SettingType::Choice) {
        const QString text = current.toString();
        // A number or size accepted besides the listed choices has no label, so it falls through
        // and is shown as its own text.
        for (const SettingChoice &choice : definition->choices) {
            if (choice.value == text)
                return pick(choice.labelRu, choice.labelEn);
        }
    }
    if (current.typeId() == QMetaType::Bool)
        return current.toBool() ? pick("Вкл.", "On") : pick("Выкл.", "Off");
    return current.toString();
}

void SettingsManager::bumpRevision()
{
    ++m_revision;
}

// The state is complete before the first signal goes out, because listeners may read values and
// sections straight from their handlers. Pending edits survive; callers that want them gone clear
// them first.
void SettingsManager::reloadAndAnnounce(const TomlDocument *writtenUserDoc)
{
    loadFiles(writtenUserDoc);
    watchUserFile();
    updateSections();
    Q_EMIT structureChanged();
    Q_EMIT launchProfileChanged();
    bumpRevision();
    Q_EMIT valuesChanged();
}

// ---- free functions ----

bool parseWindowSize(const QString &text, int &width, int &height)
{
    // Anchored as a whole: "$" alone would let a trailing line break through.
    static const QRegularExpression sizePattern(
        QRegularExpression::anchoredPattern(QStringLiteral("(\\d{3,5})x(\\d{3,5})")));
    const QRegularExpressionMatch match = sizePattern.match(text);
    if (!match.hasMatch())
        return false;
    // Reached only on a match, so the caller's variables stay as they were on failure. At most
    // five digits always fit an int; "1920x1080" matches, "99x1080" does not.
    width = match.captured(1).toInt();
    height = match.captured(2).toInt();
    return true;
}

// "1920x1080" becomes "1920 × 1080"; a text that is no size comes back unchanged.
QString windowSizeLabel(const QString &text)
{
    int width = 0;
    int height = 0;
    if (!parseWindowSize(text, width, height))
        return text;
    return QStringLiteral("%1 × %2").arg(width).arg(height);
}

// The order of the tests matters. Null equals only null, and a bool equals only a bool, so true
// and 1 differ. If either side is a string the texts are compared, so "5" equals 5; what remains
// is compared as whole numbers.
bool sameSettingValue(const QVariant &a, const QVariant &b)
{
    if (!a.isValid() || !b.isValid())
        return !a.isValid() && !b.isValid();
    if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool)
        return a.typeId() == b.typeId() && a.toBool() == b.toBool();
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString() == b.toString();
    return a.toLongLong() == b.toLongLong();
}

} // namespace Launcher
