#pragma once

// What a process holds in memory, as Linux reports it in /proc/<pid>/smaps_rollup.

#include <QByteArray>
#include <QString>

namespace TestSupport {

// One field of the rollup in kB: "Pss" (the process's proportional share of everything it maps)
// or "Pss_Anon" (its own memory, which other programs that map the same libraries do not change).
// `process` is a process id or "self"; -1 where the system does not tell.
double smapsRollupKb(const QString &process, const QByteArray &field);

} // namespace TestSupport
