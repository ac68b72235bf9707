#pragma once

// Opening a file for reading, and the words for what went wrong: the leaf that the file helpers,
// the lock files and the readers of TOML and param.sfo all stand on, so that none of them needs
// another's whole unit for it.

#include "game/systemcode.h"

#include <QMetaObject>
#include <QString>

class QFile;

namespace Launcher {

// Opens the file (its name set beforehand) read-only when it is a regular file or a link to one.
// Anything else that exists there and is not a folder (a FIFO, socket or device) is refused at
// once with "not a regular file": opening it could block the reading thread for ever. The type
// is that of the opened file. Once open, file reads from a descriptor and no longer knows its name.
bool openRegularFile(QFile &file, QString *error = nullptr);

// Why openRegularFile failed, or a read of the file it opened, by kind, so that a message can
// say it in its own language.
struct OpenFailure
{
    Q_GADGET
public:
    enum class Kind {
        None,
        Folder,
        NotRegular,
        System,
        // Opened, but a read of it failed: Qt's file gives no system code then, only its own
        // English text, which no message shows.
        ReadFailed,
    };
    Q_ENUM(Kind)
    Kind kind = Kind::None;
    SystemCode systemCode; // with System

    // "it is a folder", or the system code's text.
    QString text(bool russian) const;

    bool operator==(const OpenFailure &other) const = default;
};
bool openRegularFile(QFile &file, QString *error, OpenFailure *failure);

// A path as a message shows it: native separators, and the middle of a very long one left out.
QString pathForMessage(const QString &path);

} // namespace Launcher
