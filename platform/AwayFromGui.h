// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <optional>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <utility>

// How long the application's thread simply waits for work run away from it; beyond
// that the event loop runs meanwhile.
inline constexpr int AwayWaitMsecs = 20;

// Runs work (a function of no arguments that raises nothing and touches no widget) on a
// thread of its own and gives its result. The application's thread waits for it: a short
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
    std::optional<Result> result;
    QThread* thread = QThread::create([&result, &work] { result.emplace(work()); });
    thread->start();
    if (!thread->wait(QDeadlineTimer(AwayWaitMsecs))) {
        QEventLoop loop;
        QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
        // The start minute may end the application meanwhile: then exec returns at once,
        // and the work is still waited for, as it holds references to the caller's data.
        if (!thread->isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        thread->wait();
    }
    delete thread;
    return std::move(*result);
}
