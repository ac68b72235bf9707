#pragma once

#include "app/messagekind.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QString>
#include <QTimer>

#include <atomic>

class QQuickWindow;

namespace Launcher {

// How long a message for the player must stand in sight before it counts as seen: its toast's
// time. An error stands twice as long, as it is read, not glanced at.
inline constexpr int messageStandingMs = 4500;
int standingTimeMs(MessageKind kind);

// Which frames of a window reached its screen: each frame that the scene graph swaps is told with
// the number of the synchronisation it drew, so that a state of the items set on the window's
// thread is known to be on the screen once a frame of a later synchronisation was swapped.
// A child of the window, which stops rendering before its children go.
class FramePresence : public QObject
{
    Q_OBJECT

public:
    explicit FramePresence(QQuickWindow *window);

    // Synchronisations of the items with the scene graph so far; the next frame drawn from what
    // the window's thread sets now is of a later one.
    quint64 synchronisations() const { return m_synchronisations.load(); }

Q_SIGNALS:
    // Emitted on the thread that renders, right after the frame drawn from synchronisation
    // `synchronisation` was swapped.
    void presented(quint64 synchronisation);

private:
    std::atomic<quint64> m_synchronisations{0};
};

// Whether the item is drawn in the window's next frame as it stands now: an item of that window,
// built whole (Qt Quick draws nothing of an item whose component is not complete, as while an
// asynchronous Loader still incubates the shell or page that holds it, though it already sits in
// the window, visible and sized; and it draws the item once it and every item above it are
// complete, whatever a Loader above it says: that Loader stays Loading while the onCompleted
// handlers of what it built run, a slice at a time, after all of it is complete and drawn, so its
// status would only refuse a view on the screen), it and every item above it visible, their
// opacities together full (a page's fade included), a size, all of it inside the window's content
// and inside every item above it that clips, and no open cover of ours (MessageCover) over any of
// it. It reads the item's chain of ancestors and the few covers there are, and nothing else, so
// that its cost does not grow with what the page around it holds.
bool itemDrawn(const QQuickItem *item, const QQuickWindow *window);

// What stands between the player and the window's items painted under it: a dialog's veil. While
// it is visible and not wholly transparent, a message under any part of it counts as unseen.
// Each cover keeps itself in the list itemDrawn reads, so that the rule looks at the few covers
// there are rather than at what the pages hold; its area is its own geometry.
class MessageCover : public QQuickItem
{
    Q_OBJECT

public:
    explicit MessageCover(QQuickItem *parent = nullptr);
    ~MessageCover() override;
    MessageCover(const MessageCover &) = delete;
    MessageCover &operator=(const MessageCover &) = delete;

    // Whether the cover is painted over some part of the item in its window's frame.
    bool covers(const QQuickItem *item) const;
    // The covers that exist now, on the thread of the interface.
    static const QList<MessageCover *> &all();
};

// The one rule for when a message counts as seen, for every view that shows one (a toast, the
// page that keeps a repair's notice): the views only say which message they show, this decides
// whether it is on the screen. A message counts as seen once it has stood its whole time
// (standingTimeMs of its kind) in some view, counted from the first frame swapped with that view
// drawn (itemDrawn, judged as each frame is prepared), while the window is exposed, not minimised
// and active: the desktop's sign that the player is at it, so a window covered by another or not
// yet given the focus counts no time. Any pause (no view is drawn with it, the window goes out of
// sight or loses the focus) starts its time whole again. What the player did with a message (a
// click, a dismissal) is not this rule's to judge.
class MessageSight : public QObject
{
    Q_OBJECT

public:
    explicit MessageSight(QObject *parent = nullptr);

    // The window the views live in, from its first frame on; watched until it goes.
    void watchWindow(QQuickWindow *window);
    // The view (an item of the window) shows message `id` of that kind; id 0: it shows none (any
    // more). Whether it is drawn is this object's to judge, frame by frame. A view shows one
    // message at a time; when the view is destroyed it shows none.
    void setInView(QQuickItem *view, int id, MessageKind kind);
    // The message is gone (seen, clicked, dismissed): nothing is counted for it any more.
    void forget(int id);
    // Whether the player is at the window now: exposed, not minimised, active. Only tests read
    // it, to know that this rule has taken a change of the window.
    bool watched() const { return m_watched; }
    // Whether the message's time runs, or waits for the first frame that shows it drawn. Only
    // tests read it: a time that never ran shows nowhere else.
    bool counting(int id) const;
    // How long the message has stood in sight since its time last started; 0 while it does not
    // run. Only a test reads it, to act part-way through a time that nothing else shows.
    qint64 stoodMs(int id) const;

Q_SIGNALS:
    // The message has stood its whole time in sight; emitted once for it.
    void seen(int id);

private:
    struct Subject
    {
        QSet<QObject *> views; // items, kept by the object as m_subjectOfView is
        int standingMs = messageStandingMs;
        quint64 awaitedFrame = 0; // the synchronisation whose frame starts its time; 0: none awaited
        qint64 since = -1;        // when that frame was swapped, by m_clock; -1: its time does not run
    };

    bool drawn(const Subject &subject) const;
    void updateWatched();
    // Stops the time of message `id`, to be started whole again.
    static void pause(int id, Subject &subject);
    // Starts or stops the time of message `id` by whether it is drawn in the frame prepared now.
    void startOrPauseTime(int id, Subject &subject);
    // Each frame, as the window's thread has set what it draws and before the scene graph takes it.
    void onFramePrepared();
    void onPresented(quint64 synchronisation);
    // Tells what has stood its time, and waits for the next that will.
    void settle();
    void dropView(QObject *view);

    QPointer<QQuickWindow> m_window;
    QPointer<FramePresence> m_frames;
    bool m_watched = false;
    QHash<int, Subject> m_subjects;
    // By the object, which is all that is left of a view as it is destroyed.
    QHash<QObject *, int> m_subjectOfView;
    QElapsedTimer m_clock;
    QTimer m_due;
};

} // namespace Launcher
