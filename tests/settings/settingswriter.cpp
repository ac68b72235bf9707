// Saves settings files for the tests of saving, from a process of its own:
//   settingswriter <path> <first number> [<count>]
//     numbered versions of the file, one after another as fast as it can: until it is killed
//     (the crash test stops it at random points), or count of them;
//   settingswriter --setting <id> <first value> <count>
//     count saves of the chosen game setting through the settings manager, as the launcher's
//     Save button makes them, the value one higher each time (LOCALAPPDATA says where).

#include "settingsversions.h"

#include "game/atomicwrite.h"
#include "game/filefailure.h"
#include "game/gameprofile.h"
#include "settings/settingsmanager.h"

#include <QString>

#include <cstdio>
#include <limits>

namespace {

// The test times its kill and its reads from this line, not from the process start: loading the
// libraries can take longer than the whole kill window on a busy machine.
void announceSaving()
{
    std::puts("saving");
    std::fflush(stdout);
}

int saveVersions(const QString &path, int first, int count)
{
    announceSaving();
    for (int number = first; number - first < count; ++number) {
        Launcher::FileFailure error;
        if (!Launcher::writeFileAtomically(path, TestSupport::settingsVersion(number), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error.text(false)));
            return 1;
        }
    }
    return 0;
}

int saveSetting(const QString &id, int first, int count)
{
    Launcher::SettingsManager manager;
    manager.setGame(Launcher::findGameProfile(QStringLiteral("cindral")), QString(), QString(), {}, {});
    announceSaving();
    for (int value = first; value - first < count; ++value) {
        manager.setValue(id, value);
        if (!manager.save()) {
            std::fprintf(stderr, "%s\n", qPrintable(manager.lastError()));
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && QByteArray(argv[1]) == "--setting")
        return saveSetting(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt(),
                           QByteArray(argv[4]).toInt());
    if (argc != 3 && argc != 4)
        return 2;
    const int count = argc == 4 ? QByteArray(argv[3]).toInt() : std::numeric_limits<int>::max();
    return saveVersions(QString::fromLocal8Bit(argv[1]), QByteArray(argv[2]).toInt(), count);
}
