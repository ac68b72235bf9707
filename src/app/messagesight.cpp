#include "app/messagesight.h"

#include "app/windowwatch.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <limits>

namespace Launcher {

int standingTimeMs(const QString &kind)
{
    return kind == QLatin1String("error") ? 2 * messageStandingMs : messageStandingMs;
}

FramePresence::FramePresence(QQuickWindow *window)
    : QObject(window)
{
    // Both come on the thread that renders (the window's own with a single-threaded render loop),
    // one after the other for each frame: the count read at the swap is the frame's own.
    connect(
        window, &QQuickWindow::afterSynchronizing, this, [this] { ++m_synchronisations; },
        Qt::DirectConnection);
    connect(
        window, &QQuickWindow::frameSwapped, this, [this] { Q_EMIT presented(m_synchronisations.load()); },
        Qt::DirectConnection);
}

MessageSight::MessageSight(QObject *parent)
    : QObject(parent)
{
    m_clock.start();
    m_due.setSingleShot(true);
    // A coarse timer may fire a little early; settle() checks the time either way.
    m_due.setTimerType(Qt::PreciseTimer);
    connect(&m_due, &QTimer::timeout, this, &MessageSight::settle);
}

void MessageSight::watchWindow(QQuickWindow *window)
{
    m_window = window;
    m_frames = new FramePresence(window);
    // Queued: told on the window's thread, after the swap.
    connect(m_frames, &FramePresence::presented, this, &MessageSight::onPresented, Qt::QueuedConnection);
    connect(new ExposureWatch(window), &ExposureWatch::changed, this, &MessageSight::updateWatched);
    connect(window, &QWindow::activeChanged, this, &MessageSight::updateWatched);
    connect(window, &QObject::destroyed, this, &MessageSight::updateWatched);
    updateWatched();
}

void MessageSight::updateWatched()
{
    const QWindow::Visibility visibility = m_window ? m_window->visibility() : QWindow::Hidden;
    const bool watched = m_window && m_window->isExposed() && visibility != QWindow::Minimized &&
                         visibility != QWindow::Hidden && m_window->isActive();
    if (watched == m_watched)
        return;
    m_watched = watched;
    followAll();
}

void MessageSight::setInView(QObject *view, int id, int standingMs)
{
    if (!view)
        return;
    const auto shown = m_subjectOfView.constFind(view);
    if (shown != m_subjectOfView.constEnd() && *shown == id)
        return;
    dropView(view);
    if (id == 0)
        return;
    if (!m_subjectOfView.contains(view)) {
        connect(view, &QObject::destroyed, this, &MessageSight::dropView, Qt::UniqueConnection);
        if (auto *item = qobject_cast<QQuickItem *>(view))
            connect(item, &QQuickItem::windowChanged, this, &MessageSight::followAll, Qt::UniqueConnection);
    }
    m_subjectOfView.insert(view, id);
    Subject &subject = m_subjects[id];
    subject.standingMs = standingMs;
    subject.views.insert(view);
    follow(subject);
}

void MessageSight::dropView(QObject *view)
{
    const auto shown = m_subjectOfView.find(view);
    if (shown == m_subjectOfView.end())
        return;
    const auto subject = m_subjects.find(*shown);
    m_subjectOfView.erase(shown);
    if (subject == m_subjects.end())
        return;
    subject->views.remove(view);
    if (subject->views.isEmpty())
        m_subjects.erase(subject);
    else
        follow(*subject);
}

void MessageSight::forget(int id)
{
    const auto subject = m_subjects.find(id);
    if (subject == m_subjects.end())
        return;
    for (QObject *view : std::as_const(subject->views))
        m_subjectOfView.remove(view);
    m_subjects.erase(subject);
}

bool MessageSight::inView(const Subject &subject) const
{
    // An item counts only in the window watched: one being built elsewhere, or not yet placed in
    // the window, is in no frame of it.
    return std::any_of(subject.views.cbegin(), subject.views.cend(), [this](QObject *view) {
        const auto *item = qobject_cast<const QQuickItem *>(view);
        return !item || (m_window && item->window() == m_window);
    });
}

void MessageSight::follow(Subject &subject)
{
    if (!m_watched || !inView(subject)) {
        subject.awaitedFrame = 0;
        subject.since = -1;
        return;
    }
    if (subject.awaitedFrame != 0 || subject.since >= 0)
        return;
    subject.awaitedFrame = m_frames->synchronisations() + 1;
    // A window whose content does not change draws no frame of its own, after it got the focus
    // back say: ask for one, which then starts the time.
    m_window->update();
}

void MessageSight::followAll()
{
    for (Subject &subject : m_subjects)
        follow(subject);
    settle();
}

void MessageSight::onPresented(quint64 synchronisation)
{
    const qint64 now = m_clock.elapsed();
    bool started = false;
    for (Subject &subject : m_subjects) {
        if (subject.awaitedFrame != 0 && synchronisation >= subject.awaitedFrame) {
            subject.awaitedFrame = 0;
            subject.since = now;
            started = true;
        }
    }
    if (started)
        settle();
}

void MessageSight::settle()
{
    const qint64 now = m_clock.elapsed();
    QList<int> stood;
    qint64 next = std::numeric_limits<qint64>::max();
    for (auto it = m_subjects.cbegin(); it != m_subjects.cend(); ++it) {
        if (it->since < 0)
            continue;
        const qint64 due = it->since + it->standingMs;
        if (due <= now)
            stood.append(it.key());
        else
            next = std::min(next, due);
    }
    if (next == std::numeric_limits<qint64>::max())
        m_due.stop();
    else
        m_due.start(int(next - now));
    for (const int id : std::as_const(stood)) {
        forget(id);
        Q_EMIT seen(id);
    }
}

} // namespace Launcher
