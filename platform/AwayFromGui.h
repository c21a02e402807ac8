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

// Runs work (a function of no arguments that raises nothing and touches no widget) on
// another thread and gives its result. The application's thread waits for it: a short
// while plainly, so that a small folder reads as if in place, then with the event loop
// running without user input, so that the clock goes on and windows are drawn however
// long the work takes. Called from another thread, or without an application, the work
// runs in place.
template <typename Work> auto awayFromGui(Work work) -> decltype(work())
{
    using Result = decltype(work());
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread())
        return work();
    // Shared, so that it outlives the worker's last touch of it, whoever lets go last.
    struct Handover {
        QMutex mutex;
        QWaitCondition finished;
        std::optional<Result> result;
        QEventLoop* loop = nullptr;
    };
    const auto handover = std::make_shared<Handover>();
    awayThreads().start([handover, &work] {
        Result result = work();
        QMutexLocker lock(&handover->mutex);
        handover->result.emplace(std::move(result));
        if (handover->loop)
            QMetaObject::invokeMethod(handover->loop, &QEventLoop::quit, Qt::QueuedConnection);
        handover->finished.wakeAll();
    });
    QMutexLocker lock(&handover->mutex);
    if (!handover->result) {
        handover->finished.wait(&handover->mutex, QDeadlineTimer(AwayWaitMsecs));
        if (!handover->result) {
            QEventLoop loop;
            handover->loop = &loop;
            lock.unlock();
            // The start minute may end the application meanwhile: then exec returns at
            // once, and the work is still waited for, as it holds references to the
            // caller's data.
            loop.exec(QEventLoop::ExcludeUserInputEvents);
            lock.relock();
            handover->loop = nullptr;
            while (!handover->result)
                handover->finished.wait(&handover->mutex);
        }
    }
    return std::move(*handover->result);
}

// Runs work on another thread as awayFromGui does, but waits for it msecs at most: its
// result, or none when it has not come by then. Work that has not ended by then goes on
// by itself and its result is dropped, so it must own everything it uses (capture by
// value). Called from any thread; the application's thread runs the event loop meanwhile,
// without user input.
template <typename Work> auto awayWithin(int msecs, Work work) -> std::optional<decltype(work())>
{
    using Result = decltype(work());
    struct Handover {
        QMutex mutex;
        QWaitCondition finished;
        std::optional<Result> result;
        QEventLoop* loop = nullptr;
    };
    const auto handover = std::make_shared<Handover>();
    const QDeadlineTimer deadline(msecs, Qt::PreciseTimer);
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
    QMutexLocker lock(&handover->mutex);
    if (!handover->result)
        handover->finished.wait(&handover->mutex, guiThread ? QDeadlineTimer(AwayWaitMsecs) : deadline);
    if (!handover->result && guiThread && !deadline.hasExpired()) {
        QEventLoop loop;
        handover->loop = &loop;
        QTimer::singleShot(deadline.remainingTime(), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        lock.unlock();
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        lock.relock();
        handover->loop = nullptr;
        // The application may be ending, which returns exec at once.
        if (!handover->result)
            handover->finished.wait(&handover->mutex, deadline);
    }
    return handover->result ? std::optional<Result>(std::move(*handover->result)) : std::nullopt;
}
