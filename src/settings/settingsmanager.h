#pragma once

// The settings model of the chosen game: reads its defaults file, the user's settings.toml and
// launcher.toml, answers every catalogue row's value, default and availability, keeps the
// user's pending edits and writes them back as overrides.

#include "diagnostics/systeminfo.h"
#include "game/gameprofile.h"
#include "game/tomldocument.h"
#include "settings/settingdefinition.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>
#include <QVariant>

namespace Launcher {

class SettingsManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList sections READ sections NOTIFY structureChanged FINAL)
    Q_PROPERTY(int revision READ revision NOTIFY valuesChanged FINAL)
    Q_PROPERTY(bool dirty READ isDirty NOTIFY valuesChanged FINAL)
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY valuesChanged FINAL)
    Q_PROPERTY(bool editable READ isEditable NOTIFY editableChanged FINAL)
    Q_PROPERTY(QString lockReason READ lockReason NOTIFY editableChanged FINAL)
    Q_PROPERTY(QString userFile READ userFile NOTIFY structureChanged FINAL)
    Q_PROPERTY(QString productFile READ productFile NOTIFY structureChanged FINAL)
    Q_PROPERTY(QString fileProblem READ fileProblem NOTIFY valuesChanged FINAL)
    // Says that the user file changed on disk while edits were pending; empty otherwise.
    Q_PROPERTY(QString fileChangedNotice READ fileChangedNotice NOTIFY valuesChanged FINAL)
    Q_PROPERTY(
        QString launchProfile READ launchProfile WRITE setLaunchProfile NOTIFY launchProfileChanged FINAL)
    Q_PROPERTY(QString launcherStateFile READ launcherStateFile NOTIFY structureChanged FINAL)

public:
    using Environment = QList<QPair<QString, QString>>;

    explicit SettingsManager(QObject *parent = nullptr);
    ~SettingsManager() override;

    QVariantList sections() const { return m_sections; }
    int revision() const { return m_revision; }
    bool isDirty() const { return !m_pending.isEmpty(); }
    int pendingCount() const { return int(m_pending.size()); }
    bool isEditable() const { return !m_locked; }
    QString lockReason() const { return m_lockReason; }
    QString userFile() const { return m_userFile; }
    QString productFile() const { return m_productFile; }
    // Why the user file is neither read nor saved over, in the language chosen now; empty when
    // it reads.
    QString fileProblem() const { return problemText(m_fileProblem); }
    QString fileChangedNotice() const;
    QString launchProfile() const { return m_launchProfile; }
    QString launcherStateFile() const;

    // Chooses the game: reads its files, works out what this computer offers and drops every
    // pending edit. exeDir is empty when the game's executable was not found.
    void setGame(const GameProfile *profile, const QString &productFile, const QString &exeDir,
                 const QList<GpuInfo> &gpus, const QList<MonitorInfo> &monitors);
    const GameProfile *profile() const { return m_profile; }
    int capabilities() const { return m_capabilities; }

    // While locked (the game runs) nothing is edited or written; unlocking re-reads the files.
    void setLocked(bool locked, const QString &reason);
    void setRussian(bool russian);
    bool isRussian() const { return m_russian; }
    void setLaunchProfile(const QString &profile);
    // The switches a launch sets: the profile's standard ones, then the experimental ones.
    Environment launchEnvironment() const;

    Q_INVOKABLE QVariant value(const QString &id) const;
    Q_INVOKABLE void setValue(const QString &id, const QVariant &value);
    Q_INVOKABLE bool isActive(const QString &id) const;
    Q_INVOKABLE QString inactiveReason(const QString &id) const;
    Q_INVOKABLE QString unavailableReason(const QString &id) const;
    Q_INVOKABLE bool isModified(const QString &id) const;
    Q_INVOKABLE bool isPending(const QString &id) const;
    // Why the user file's value of the row was refused; empty when it was not.
    Q_INVOKABLE QString fileIssue(const QString &id) const;
    Q_INVOKABLE QString valueText(const QString &id) const;
    // Writes the pending edits into settings.toml; true when written or nothing was pending.
    Q_INVOKABLE bool save();
    Q_INVOKABLE void revert();
    Q_INVOKABLE void resetSection(const QString &sectionId);
    Q_INVOKABLE void reload();
    // Takes in a user file changed from outside: read again when no edit is pending, else only
    // noted (a save merges the edits into the file as it is then). The manager calls it itself
    // when the file or its folder changes; a page may call it when it shows.
    Q_INVOKABLE void followFileOnDisk();
    // Remarks on the user settings file as it is on disk now, one per line; empty when there is
    // nothing to say.
    Q_INVOKABLE QString checkUserFile() const;
    Q_INVOKABLE QString lastError() const { return m_lastError; }

    // The user file's validated value of a row; issue receives why the file's value was refused.
    QVariant readFileValue(const SettingDefinition &definition, QString *issue = nullptr) const;
    // The value a row has when the user file does not set it.
    QVariant defaultValue(const SettingDefinition &definition) const;
    QVariant defaultValueFor(const QString &id) const;
    // The value the files give, pending edits left out.
    QVariant savedValue(const QString &id) const;

    QString definitionUnavailableReason(const SettingDefinition &definition) const;
    QString choiceUnavailableReason(const SettingChoice &choice) const;
    QString conditionReason(const QString &condition, bool activeSense) const;

Q_SIGNALS:
    void structureChanged();
    void valuesChanged();
    void editableChanged();
    void launchProfileChanged();
    void saved(bool ok, const QString &message);

private:
    class ChoiceList;

    QString pick(const QString &russianText, const QString &englishText) const;
    QString pick(const char *russianText, const char *englishText) const;
    // writtenUserDoc: the user file's document as just written, taken instead of reading it again.
    void loadFiles(const TomlDocument *writtenUserDoc = nullptr);
    // Why the user file is neither read nor saved over, kept as facts and worded when shown, so
    // that a change of language rewords it and a comparison never mistakes the wording for a
    // change of the file.
    struct UserFileProblem
    {
        enum class Kind { None, Unreadable, HeaderlessTable };
        Kind kind = Kind::None;
        TomlError error; // Unreadable
        QString table;   // HeaderlessTable: the table set without a header
        int line = 0;    // HeaderlessTable: 1-based line of its first entry

        bool operator==(const UserFileProblem &) const = default;
    };
    // The user file as it is on disk: its document and, when it cannot be read or edited, why.
    struct UserFileRead
    {
        bool exists = false;
        UserFileProblem problem;
        TomlDocument document;

        bool ok() const { return problem.kind == UserFileProblem::Kind::None; }
    };
    UserFileRead readUserFile() const;
    bool sameAsLoaded(const UserFileRead &read) const;
    QString problemText(const UserFileProblem &problem) const;
    void watchUserFile();
    QVariant readFileValue(const TomlDocument &document, const SettingDefinition &definition,
                           QString *issue) const;
    void setPendingValue(const QString &id, const QVariant &value);
    void bumpRevision();
    void reloadAndAnnounce(const TomlDocument *writtenUserDoc = nullptr);
    QString damagedFileMessage(const QString &path, const TomlError &error) const;

    void updateSections();
    QVariantMap rowMap(const SettingDefinition &definition) const;
    QVariantMap launchProfileRow() const;
    QVariantMap windowModeRow() const;
    QVariantMap windowSizeRow() const;

    const GameProfile *m_profile = nullptr;
    QString m_productFile;
    QString m_userFile;
    QString m_exeDir;
    TomlDocument m_productDoc;
    TomlDocument m_userDoc;
    bool m_userFileExists = false;
    bool m_changedOutside = false;
    QFileSystemWatcher m_fileWatcher;
    // Editors and the game write a file in several steps: their burst is taken in once.
    QTimer m_fileSettle;
    UserFileProblem m_fileProblem;
    QString m_lastError;
    QHash<QString, QVariant> m_pending;
    QList<GpuInfo> m_gpus;
    QList<MonitorInfo> m_monitors;
    int m_capabilities = 0;
    bool m_russian = true;
    bool m_locked = false;
    QString m_lockReason;
    QString m_launchProfile = QStringLiteral("standard");
    QVariantList m_sections;
    int m_revision = 0;
};

// Accepts exactly three to five digits, "x", three to five digits; leaves the outputs alone
// when the text is anything else.
bool parseWindowSize(const QString &text, int &width, int &height);

// "1920x1080" becomes "1920 × 1080"; any other text comes back unchanged.
QString windowSizeLabel(const QString &text);

// The one comparison of setting values: bools only equal bools, texts compare as text,
// everything else as 64-bit integers.
bool sameSettingValue(const QVariant &a, const QVariant &b);

} // namespace Launcher
