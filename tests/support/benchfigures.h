#pragma once

// What the benchmarks share to time and sum up their runs, and to hold their aims.

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <vector>

#include <time.h>

namespace TestSupport {

// Now, as CLOCK_REALTIME counts: the clock the launcher's log stamps its lines by.
inline qint64 realtimeNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The middle value; -1 for none.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// An aim a benchmark sets one of its figures, measured beside a small setup (one) and a large
// one (many): the bound is held here once, and both the words printed beside the figures and
// their check are made from it, so that what a table says is what it checked.
class Aim
{
public:
    // many at most factor times one, plus slack: "within 1.5x + 300 ms".
    static Aim within(double factor, double slack = 0, const char *unit = "")
    {
        return Aim(Kind::Within, factor, slack, unit);
    }
    // many at most one grown by percent: "within 5%".
    static Aim withinPercent(double percent) { return Aim(Kind::WithinPercent, percent, 0, "%"); }
    // Neither over most: "none over 50 ms".
    static Aim noneOver(double most, const char *unit) { return Aim(Kind::NoneOver, most, 0, unit); }
    // Neither under least: "none under 0 ms".
    static Aim noneUnder(double least, const char *unit) { return Aim(Kind::NoneUnder, least, 0, unit); }
    // Both under most, and apart by less than a fifth of it: "under 0.1 core, the same".
    static Aim sameUnder(double most, const char *unit) { return Aim(Kind::SameUnder, most, 0, unit); }

    bool met(double one, double many) const
    {
        switch (m_kind) {
        case Kind::Within:
            return many <= m_bound * one + m_slack;
        case Kind::WithinPercent:
            return many <= (1 + m_bound / 100) * one;
        case Kind::NoneOver:
            return one <= m_bound && many <= m_bound;
        case Kind::NoneUnder:
            return one >= m_bound && many >= m_bound;
        case Kind::SameUnder:
            return one < m_bound && many < m_bound && std::abs(many - one) < m_bound / 5;
        }
        return false;
    }

    QString text() const
    {
        const QString bound = QString::number(m_bound);
        const QString unit = QString::fromUtf8(m_unit);
        switch (m_kind) {
        case Kind::Within:
            return m_slack == 0
                       ? QStringLiteral("within %1x").arg(bound)
                       : QStringLiteral("within %1x + %2 %3").arg(bound, QString::number(m_slack), unit);
        case Kind::WithinPercent:
            return QStringLiteral("within %1%").arg(bound);
        case Kind::NoneOver:
            return QStringLiteral("none over %1 %2").arg(bound, unit);
        case Kind::NoneUnder:
            return QStringLiteral("none under %1 %2").arg(bound, unit);
        case Kind::SameUnder:
            return QStringLiteral("under %1 %2, the same").arg(bound, unit);
        }
        return {};
    }

    // The end of a table's row: the aim's words in a column of their own, then "met" or "MISSED".
    QString judged(double one, double many) const
    {
        return QStringLiteral("%1 %2")
            .arg(text(), -28)
            .arg(met(one, many) ? QLatin1String("met") : QLatin1String("MISSED"));
    }

private:
    enum class Kind { Within, WithinPercent, NoneOver, NoneUnder, SameUnder };

    Aim(Kind kind, double bound, double slack, const char *unit)
        : m_kind(kind)
        , m_bound(bound)
        , m_slack(slack)
        , m_unit(unit)
    {
    }

    Kind m_kind;
    double m_bound;
    double m_slack;
    const char *m_unit;
};

} // namespace TestSupport
