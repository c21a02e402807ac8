// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <memory>
#include <optional>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QWaitCondition>
#include <utility>

// How long the application's thread simply waits for work run away from it; beyond
// that the event loop runs meanwhile.
inline constexpr int AwayWaitMsecs = 20;

// The threads that work runs on. They are kept once made, not ended after each piece of
// work: under Wine a process that had started and ended such a thread for each of a few
// dozen folder and drive reads did not end at its exit (its unload of libstdc++ waited for
// ever). A new one is made only while the others are busy, as with a read that does not
// answer. The pool is never destroyed, so nothing waits for such a read at the end.
inline QThreadPool& awayThreads()
{
    static QThreadPool* const threads = [] {
        auto* pool = new QThreadPool;
        pool->setExpiryTimeout(-1);
        pool->setMaxThreadCount(64);
        return pool;
    }();
    return *threads;
}

namespace AwayDetail {

// Starts work on awayThreads() and waits for its result until the deadline: on the
// application's thread a short while plainly, then with the event loop running without
// user input. None when the deadline came first; the work then goes on by itself.
template <typename Work>
auto runAway(Work work, const QDeadlineTimer& deadline) -> std::optional<decltype(work())>
{
    using Result = decltype(work());
    // Shared, so that it outlives the worker's last touch of it, whoever lets go last.
    struct Handover {
        QMutex mutex;
        QWaitCondition finished;
        std::optional<Result> result;
        QEventLoop* loop = nullptr;
    };
    const auto handover = std::make_shared<Handover>();
    awayThreads().start([handover, work = std::move(work)]() mutable {
        Result result = work();
        QMutexLocker lock(&handover->mutex);
        handover->result.emplace(std::move(result));
        if (handover->loop)
            QMetaObject::invokeMethod(handover->loop, &QEventLoop::quit, Qt::QueuedConnection);
        handover->finished.wakeAll();
    });
    QCoreApplication* application = QCoreApplication::instance();
    const bool guiThread = application && QThread::currentThread() == application->thread();
    const QDeadlineTimer plainly(AwayWaitMsecs);
    QMutexLocker lock(&handover->mutex);
    if (!handover->result)
        handover->finished.wait(&handover->mutex, guiThread && plainly < deadline ? plainly : deadline);
    if (!handover->result && guiThread && !deadline.hasExpired()) {
        QEventLoop loop;
        handover->loop = &loop;
        if (!deadline.isForever())
            QTimer::singleShot(deadline.remainingTime(), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        lock.unlock();
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        lock.relock();
        handover->loop = nullptr;
        // The start minute may end the application meanwhile: then exec returns at once,
        // and the work is still waited for until the deadline.
        while (!handover->result && !deadline.hasExpired())
            handover->finished.wait(&handover->mutex, deadline);
    }
    return std::move(handover->result);
}

}

// Runs work (a function of no arguments that raises nothing and touches no widget) on
// another thread and gives its result. The application's thread waits for it: a short
// while plainly, so that a small folder reads as if in place, then with the event loop
// running without user input, so that the clock goes on and windows are drawn however
// long the work takes. Called from another thread, or without an application, the work
// runs in place.
template <typename Work> auto awayFromGui(Work work) -> decltype(work())
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread())
        return work();
    // Waited for however long it takes, as it holds references to the caller's data.
    return *AwayDetail::runAway([&work] { return work(); }, QDeadlineTimer(QDeadlineTimer::Forever));
}

// Runs work on another thread as awayFromGui does, but waits for it msecs at most: its
// result, or none when it has not come by then. Work that has not ended by then goes on
// by itself and its result is dropped, so it must own everything it uses (capture by
// value). Called from any thread; the application's thread runs the event loop meanwhile,
// without user input.
template <typename Work> auto awayWithin(int msecs, Work work) -> std::optional<decltype(work())>
{
    return AwayDetail::runAway(std::move(work), QDeadlineTimer(msecs, Qt::PreciseTimer));
}
