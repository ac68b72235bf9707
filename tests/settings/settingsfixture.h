/*
 * Gives a settings test its own throwaway folders and a manager that works inside them. A test
 * builds a SettingsFixture, writes the files it wants through the write helpers, then calls
 * start(), which hands the manager the paths, adapters and monitors. A SignalRecorder attached to
 * that manager logs what it emits, so a test can compare the order of signals after each step.
 */
#pragma once

// A settings manager on a game folder of its own under a temporary LOCALAPPDATA: the defaults
// file, the user's settings.toml and launcher.toml are written by the test before setGame.

#include "editionbuilder.h"
#include "scopedlocalappdata.h"

#include "diagnostics/systeminfo.h"
#include "game/gameprofile.h"
#include "settings/settingcatalogue.h"
#include "settings/settingsmanager.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>

#include <utility>

namespace TestSupport {

using GpuInfoList = QList<Launcher::GpuInfo>;

inline GpuInfoList rtx4070()
{
    return {Launcher::GpuInfo{QStringLiteral("NVIDIA GeForce RTX 4070"), 0x10DE, 0x2786, 0}};
}

struct SettingsFixture
{
    // Members are built in this order and destroyed in reverse, so the redirected folder is in
    // place before the manager exists and outlasts it.
    ScopedLocalAppData appData;
    QTemporaryDir gameDir;
    Launcher::SettingsManager manager;

    QString gameFolder() const { return gameDir.path(); }
    QString productFile() const { return gameDir.path() + QStringLiteral("/CindralPC.toml"); }
    QString userFolder(const Launcher::GameProfile &profile = cindral()) const
    {
        return appData.path() + QLatin1Char('/') + profile.productId;
    }
    // Like stateFile(), this takes the default profile's folder, even when start() was given
    // another profile; use userFolder(profile) for that one.
    QString userFile() const { return userFolder() + QStringLiteral("/settings.toml"); }
    QString stateFile() const { return userFolder() + QStringLiteral("/launcher.toml"); }

    static const Launcher::GameProfile &cindral()
    {
        return *Launcher::findGameProfile(QStringLiteral("cindral"));
    }
    static const Launcher::GameProfile &nocturn()
    {
        return *Launcher::findGameProfile(QStringLiteral("nocturn"));
    }

    // QVERIFY returns from the helper alone: after a failed write the test is marked failed but
    // its body runs on.
    void writeProduct(const QByteArray &text) const { QVERIFY(writeFile(productFile(), text)); }
    void writeUser(const QByteArray &text) const { QVERIFY(writeFile(userFile(), text)); }
    // Empty content puts a folder where the user file should be.
    void placeUserFile(const QByteArray &content) const
    {
        // A directory at that path exists but cannot be opened as a file. To get an empty file
        // instead, call writeUser() with empty text.
        if (content.isEmpty())
            QVERIFY(QDir().mkpath(userFile()));
        else
            writeUser(content);
    }
    void writeState(const QByteArray &text) const { QVERIFY(writeFile(stateFile(), text)); }
    QByteArray readUser() const { return readAll(userFile()); }
    static QByteArray readAll(const QString &path)
    {
        // A missing or unreadable file gives the same empty result as an empty one.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Puts the named upscaler libraries next to the game's executable.
    void addLibraries(const QStringList &names) const
    {
        for (const QString &name : names)
            QVERIFY(writeFile(gameDir.filePath(name), "MZ"));
    }

    void start(const Launcher::GameProfile *profile = &cindral(), const GpuInfoList &gpus = {},
               const QList<Launcher::MonitorInfo> &monitors = {})
    {
        manager.setGame(profile, productFile(), gameFolder(), gpus, monitors);
    }
};

// Records every signal of the manager, in order, by name.
class SignalRecorder : public QObject
{
public:
    explicit SignalRecorder(Launcher::SettingsManager *manager)
    {
        using M = Launcher::SettingsManager;
        // With the recorder as context, the connections end when it is destroyed.
        connect(manager, &M::structureChanged, this,
                [this] { names.append(QStringLiteral("structureChanged")); });
        connect(manager, &M::valuesChanged, this, [this] { names.append(QStringLiteral("valuesChanged")); });
        connect(manager, &M::editableChanged, this,
                [this] { names.append(QStringLiteral("editableChanged")); });
        connect(manager, &M::launchProfileChanged, this,
                [this] { names.append(QStringLiteral("launchProfileChanged")); });
        connect(manager, &M::saved, this, [this](bool ok, const QString &message) {
            // A failed save is logged as "saved(false)", so the outcome is compared along with the
            // order.
            names.append(
                QStringLiteral("saved(%1)").arg(ok ? QStringLiteral("true") : QStringLiteral("false")));
            lastMessage = message;
        });
    }
    // Hands over the log and empties it, so the next call returns just what came since;
    // lastMessage is kept.
    QStringList takeNames() { return std::exchange(names, {}); }

    QStringList names;
    QString lastMessage;
};

} // namespace TestSupport
