// Saves numbered versions of a settings file one after another, as fast as it can, until it is
// killed: the crash test stops it at random points.

#include "settingsversions.h"

#include "game/fileutils.h"

#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int first = QByteArray(argv[2]).toInt();
    // The test times its kill from this line, not from the process start: loading the libraries
    // can take longer than the whole kill window on a busy machine.
    std::puts("saving");
    std::fflush(stdout);
    for (int number = first;; ++number) {
        QString error;
        if (!Launcher::writeFileAtomically(path, TestSupport::settingsVersion(number), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
}
