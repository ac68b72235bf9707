#pragma once

// The global thread pool under a test's control: a gate that holds its work back, and a way to
// let all of it end.

#include <QCoreApplication>
#include <QSemaphore>
#include <QThreadPool>

namespace TestSupport {

// Lets every job on the pool end and hands what they sent back to their receivers, as the event
// loop would, again while a report starts another job: afterwards a signal that has not come
// never will, with no time guessed.
inline void deliverEveryJobsReport()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    do {
        pool->waitForDone();
        QCoreApplication::sendPostedEvents();
    } while (pool->activeThreadCount() > 0);
}

// Holds the global thread pool's only thread until released, so that the tasks started meanwhile
// wait their turn whatever the machine's speed: a test sees work "under way" for as long as it
// needs. The pool gets its threads back when the gate goes.

class PoolGate
{
public:
    PoolGate()
        : m_threads(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        pool->waitForDone();
        pool->setMaxThreadCount(1);
        pool->start([this] { m_open.acquire(); });
    }
    ~PoolGate()
    {
        release();
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
    }
    PoolGate(const PoolGate &) = delete;
    PoolGate &operator=(const PoolGate &) = delete;

    // Lets the tasks run, one after another, in the order they were started.
    void release()
    {
        if (!m_released)
            m_open.release();
        m_released = true;
    }

private:
    int m_threads;
    QSemaphore m_open;
    bool m_released = false;
};

} // namespace TestSupport
