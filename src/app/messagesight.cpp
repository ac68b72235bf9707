#include "app/messagesight.h"

#include "app/windowwatch.h"

#include <QLoggingCategory>
#include <QQuickWindow>
#include <QVarLengthArray>

#include <algorithm>
#include <limits>

namespace {

// Whether the player is at the window, and when a message's time starts and stops: for a run
// driven from outside that must know what the rule decided, never what it guessed from a time
// (QT_LOGGING_RULES="launcher.sight.info=true"); silent otherwise.
Q_LOGGING_CATEGORY(sightLog, "launcher.sight", QtWarningMsg)

// QQuickItem tells whether its component is complete to its subclasses only; a pointer to the
// member taken through one reads it for any item.
struct CompletionProbe : QQuickItem
{
    static bool complete(const QQuickItem *item) { return (item->*(&CompletionProbe::isComponentComplete))(); }
};

// Whether Qt Quick paints `over` after `under` in a frame: an item before its children (but after
// those with a negative z), and siblings by their z, then in the order they were added.
bool paintedAfter(const QQuickItem *over, const QQuickItem *under)
{
    QVarLengthArray<const QQuickItem *, 32> underChain;
    for (const QQuickItem *up = under; up; up = up->parentItem())
        underChain.append(up);
    const QQuickItem *overBranch = nullptr;
    for (const QQuickItem *up = over; up; overBranch = up, up = up->parentItem()) {
        const qsizetype at = underChain.indexOf(up);
        if (at < 0)
            continue;
        // `under` lies inside `over` (or is it): painted over it.
        if (up == over)
            return false;
        // `over` lies inside `under`.
        if (at == 0)
            return overBranch->z() >= 0;
        const QQuickItem *underBranch = underChain.at(at - 1);
        if (overBranch->z() != underBranch->z())
            return overBranch->z() > underBranch->z();
        // Both are the children of one item; a dialog's veil never sits among a list's rows.
        const QList<QQuickItem *> siblings = up->childItems();
        return siblings.indexOf(overBranch) > siblings.indexOf(underBranch);
    }
    return false;
}

QRectF sceneArea(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

QList<Launcher::MessageCover *> &coverRegistry()
{
    static QList<Launcher::MessageCover *> list;
    return list;
}

} // namespace

namespace Launcher {

int standingTimeMs(MessageKind kind)
{
    return kind == MessageKind::Error ? 2 * messageStandingMs : messageStandingMs;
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
    // On the window's thread, after the items were polished and before the scene graph takes
    // them: what is judged here is what the next synchronisation draws.
    connect(window, &QQuickWindow::afterAnimating, this, &MessageSight::onFramePrepared);
    connect(new ExposureWatch(window), &ExposureWatch::changed, this, &MessageSight::updateWatched);
    connect(window, &QWindow::activeChanged, this, &MessageSight::updateWatched);
    connect(window, &QObject::destroyed, this, &MessageSight::updateWatched);
    updateWatched();
    if (!m_watched)
        qCInfo(sightLog, "sight: the player is away from the window");
}

bool itemDrawn(const QQuickItem *item, const QQuickWindow *window)
{
    if (!item || !window || item->window() != window || item->width() <= 0 || item->height() <= 0)
        return false;
    // Fractions of a pixel from layouts and scaling are not a part left out.
    constexpr qreal slack = 0.5;
    const QRectF area = sceneArea(item);
    const auto within = [&area](const QRectF &bounds) {
        return bounds.adjusted(-slack, -slack, slack, slack).contains(area);
    };
    if (!within(QRectF(QPointF(0, 0), window->size())))
        return false;
    qreal opacity = 1;
    for (const QQuickItem *up = item; up; up = up->parentItem()) {
        if (!up->isVisible() || !CompletionProbe::complete(up))
            return false;
        opacity *= up->opacity();
        if (up != item && up->clip() && !within(sceneArea(up)))
            return false;
    }
    if (opacity < 1)
        return false;
    const QList<MessageCover *> &open = MessageCover::all();
    return std::none_of(open.cbegin(), open.cend(), [item](const MessageCover *cover) { return cover->covers(item); });
}

MessageCover::MessageCover(QQuickItem *parent)
    : QQuickItem(parent)
{
    coverRegistry().append(this);
}

MessageCover::~MessageCover()
{
    coverRegistry().removeOne(this);
}

const QList<MessageCover *> &MessageCover::all()
{
    return coverRegistry();
}

bool MessageCover::covers(const QQuickItem *item) const
{
    if (window() != item->window() || !isVisible() || width() <= 0 || height() <= 0)
        return false;
    // Even a veil that only begins to fade in dims what is under it.
    for (const QQuickItem *up = this; up; up = up->parentItem()) {
        if (up->opacity() <= 0)
            return false;
    }
    return sceneArea(this).intersects(sceneArea(item)) && paintedAfter(this, item);
}

void MessageSight::updateWatched()
{
    const QWindow::Visibility visibility = m_window ? m_window->visibility() : QWindow::Hidden;
    const bool watched = m_window && m_window->isExposed() && visibility != QWindow::Minimized &&
                         visibility != QWindow::Hidden && m_window->isActive();
    if (watched == m_watched)
        return;
    m_watched = watched;
    qCInfo(sightLog, "sight: the player is %s the window", m_watched ? "at" : "away from");
    if (!m_watched) {
        for (auto it = m_subjects.begin(); it != m_subjects.end(); ++it)
            pause(it.key(), *it);
        m_due.stop();
        return;
    }
    // A window whose content does not change draws no frame of its own, after it got the focus
    // back say: ask for one, which then judges what is drawn.
    if (!m_subjects.isEmpty())
        m_window->update();
}

void MessageSight::setInView(QQuickItem *view, int id, MessageKind kind)
{
    if (!view)
        return;
    const auto shown = m_subjectOfView.constFind(view);
    if (shown != m_subjectOfView.constEnd() && *shown == id)
        return;
    dropView(view);
    if (id == 0)
        return;
    connect(view, &QObject::destroyed, this, &MessageSight::dropView, Qt::UniqueConnection);
    m_subjectOfView.insert(view, id);
    Subject &subject = m_subjects[id];
    subject.standingMs = standingTimeMs(kind);
    subject.views.insert(view);
    qCInfo(sightLog, "sight: message %d is shown in a view", id);
    // Judged as the next frame is prepared.
    if (m_window && m_watched)
        m_window->update();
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
    else if (m_window && m_watched)
        m_window->update();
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

bool MessageSight::counting(int id) const
{
    const auto subject = m_subjects.constFind(id);
    return subject != m_subjects.cend() && (subject->awaitedFrame != 0 || subject->since >= 0);
}

qint64 MessageSight::stoodMs(int id) const
{
    const auto subject = m_subjects.constFind(id);
    return subject != m_subjects.cend() && subject->since >= 0 ? m_clock.elapsed() - subject->since : 0;
}

bool MessageSight::drawn(const Subject &subject) const
{
    // Only items are kept as views (setInView), and only while they live (dropView).
    return std::any_of(subject.views.cbegin(), subject.views.cend(), [this](QObject *view) {
        return itemDrawn(static_cast<const QQuickItem *>(view), m_window);
    });
}

void MessageSight::pause(int id, Subject &subject)
{
    if (subject.awaitedFrame != 0 || subject.since >= 0)
        qCInfo(sightLog, "sight: message %d is off the screen; its time starts again", id);
    subject.awaitedFrame = 0;
    subject.since = -1;
}

void MessageSight::startOrPauseTime(int id, Subject &subject)
{
    if (!m_watched || !drawn(subject)) {
        pause(id, subject);
        return;
    }
    if (subject.awaitedFrame != 0 || subject.since >= 0)
        return;
    // The window's thread waits while the scene graph synchronises: the next synchronisation is
    // the one that takes what is drawn now.
    subject.awaitedFrame = m_frames->synchronisations() + 1;
}

void MessageSight::onFramePrepared()
{
    if (m_subjects.isEmpty())
        return;
    for (auto it = m_subjects.begin(); it != m_subjects.end(); ++it)
        startOrPauseTime(it.key(), *it);
    settle();
}

void MessageSight::onPresented(quint64 synchronisation)
{
    bool started = false;
    for (auto it = m_subjects.begin(); it != m_subjects.end(); ++it) {
        if (it->awaitedFrame != 0 && synchronisation >= it->awaitedFrame) {
            it->awaitedFrame = 0;
            // Told before its time is read, as "has stood its time" is told after: a busy machine
            // that holds this thread between the two never makes a log show a message standing
            // less than it did.
            qCInfo(sightLog, "sight: message %d is on the screen; its time runs", it.key());
            it->since = m_clock.elapsed();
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
    for (auto it = m_subjects.begin(); it != m_subjects.end(); ++it) {
        if (it->since < 0)
            continue;
        const qint64 due = it->since + it->standingMs;
        if (due > now) {
            next = std::min(next, due);
        } else if (drawn(*it)) {
            stood.append(it.key());
        } else {
            // Taken from the screen since the last frame was prepared: its time ends here, not
            // whenever the frame that shows it gone comes.
            pause(it.key(), *it);
        }
    }
    if (next == std::numeric_limits<qint64>::max())
        m_due.stop();
    else
        m_due.start(int(next - now));
    for (const int id : std::as_const(stood)) {
        qCInfo(sightLog, "sight: message %d has stood its time", id);
        forget(id);
        Q_EMIT seen(id);
    }
}

} // namespace Launcher
