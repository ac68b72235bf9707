#pragma once

// How a manager runs its work on a pool thread and hears from it: once when the work has reached
// the moment it waits for (a look that found something, a copy that waits for the launcher's
// own work), and with its result at the end, both on the manager's thread.

#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>

namespace Launcher {

// Runs work on the global pool. work gets a function to call when it reaches its moment; reached
// then runs on owner's thread (at most once, and before finished), and finished gets work's
// result once it has returned. Nothing runs on owner's thread after owner is destroyed.
template <typename Result>
void runWorkerTask(QObject *owner, std::function<Result(const std::function<void()> &reachedMoment)> work,
                   std::function<void()> reached, std::function<void(const Result &)> finished)
{
    auto *watcher = new QFutureWatcher<Result>(owner);
    // A progress of 0 to 1: the last value of a range is never dropped by the future's throttle.
    QObject::connect(watcher, &QFutureWatcher<Result>::progressValueChanged, owner,
                     [reached = std::move(reached)](int value) {
                         if (value == 1 && reached)
                             reached();
                     });
    QObject::connect(watcher, &QFutureWatcher<Result>::finished, owner,
                     [watcher, finished = std::move(finished)] {
                         watcher->deleteLater();
                         finished(watcher->result());
                     });
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(),
                                         [work = std::move(work)](QPromise<Result> &promise) {
                                             promise.setProgressRange(0, 1);
                                             promise.addResult(work([&promise] { promise.setProgressValue(1); }));
                                         }));
}

} // namespace Launcher
