/*
 * Picks one figure out of the kernel's text for a process by scanning its lines for the named
 * field.
 */
#include "processmemory.h"

#include <QFile>
#include <QList>

namespace TestSupport {

double smapsRollupKb(const QString &process, const QByteArray &field)
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(process));
    if (!rollup.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : rollup.readAll().split('\n')) {
        // The colon keeps "Pss" from matching the line "Pss_Anon:".
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).simplified().split(' ').first().toDouble();
    }
    return -1;
}

} // namespace TestSupport
