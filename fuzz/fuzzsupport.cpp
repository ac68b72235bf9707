// The fuzzers feed bytes to the parsers; the readers' file road (and with it the platform layer)
// is not linked in. This stands in for the file helpers the parser sources refer to.

#include "game/openfile.h"

#include <QFile>

namespace Launcher {

bool openRegularFile(QFile &file, QString *error)
{
    if (file.open(QIODevice::ReadOnly))
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

bool openRegularFile(QFile &file, QString *error, OpenFailure *failure)
{
    if (openRegularFile(file, error))
        return true;
    if (failure)
        failure->kind = OpenFailure::Kind::System;
    return false;
}

QString OpenFailure::text(bool) const
{
    return QStringLiteral("cannot open");
}

} // namespace Launcher
