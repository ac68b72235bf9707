#pragma once

// A system's error number kept with the numbering it belongs to, so that a message made later,
// in the language shown then, gives its meaning: Linux's errno and Windows' Win32 codes overlap
// (32 is a broken pipe on the one, a file in use on the other).

#include <QList>
#include <QMetaObject>
#include <QString>

#include <system_error>

namespace Launcher::Platform {
struct Status;
}

namespace Launcher {

struct SystemCode
{
    Q_GADGET
public:
    enum class Kind { None, Errno, Win32 };
    Q_ENUM(Kind)

    Kind kind = Kind::None;
    int number = 0;
    QString systemText; // the system's own message, for a number that has no meaning of ours

    // The code of a failed call of the platform layer, in the numbering of the system it ran on.
    static SystemCode of(const Platform::Status &status);
    // The code a standard library call gave; none when it did not fail.
    static SystemCode of(const std::error_code &code);

    // Every code that meaning words, in both numberings.
    static QList<SystemCode> known();

    // Our own words for a number that file work meets (a full disk, a file in use, ...), in
    // either numbering on any system; empty for any other number.
    QString meaning(bool russian) const;
    // "no space left on the disk (errno 28)": the meaning, else the system's own text, with the
    // number.
    QString text(bool russian) const;

    bool operator==(const SystemCode &other) const = default;
};

} // namespace Launcher
