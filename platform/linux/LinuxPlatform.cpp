// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/linux/LinuxPlatform.h"

#include "platform/linux/DesktopNotifications.h"
#include "platform/linux/LinuxSecondTicker.h"
#include "platform/linux/LinuxThreadTicker.h"
#include "platform/linux/LocalClock.h"
#include "platform/linux/PathProbe.h"
#include "platform/linux/ShellOpen.h"
#include "platform/linux/TimeZoneWatch.h"
#include "platform/text/ErrorLine.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QSystemTrayIcon>
#include <thread>
#include <unistd.h>

QDateTime LinuxPlatform::currentDateTime() const
{
    return QDateTime::currentDateTime();
}

QTime LinuxPlatform::currentTime() const
{
    return localTimeOfDay();
}

SecondTicker* LinuxPlatform::createSecondTicker(QObject* parent)
{
    // One watch of the time zone for the application's life, made where the event
    // loop exists.
    static QPointer<QObject> zoneWatch;
    if (!zoneWatch && QCoreApplication::instance())
        zoneWatch = new TimeZoneWatch(QCoreApplication::instance());
    auto* ticker = new LinuxSecondTicker(parent);
    QObject::connect(ticker, &LinuxSecondTicker::clockChanged, ticker, [] { reloadTimeZone(); });
    return ticker;
}

std::unique_ptr<ThreadTicker> LinuxPlatform::createThreadTicker(int delayMsecs, std::function<void()> onTick)
{
    return std::make_unique<LinuxThreadTicker>(delayMsecs, std::move(onTick));
}

void LinuxPlatform::endProcessAfter(int msecs)
{
    // One deadline is enough: a second call comes from the same end.
    static std::once_flag armed;
    std::call_once(armed, [msecs] {
        std::thread([msecs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(msecs));
            std::fflush(stderr);
            _exit(0);
        }).detach();
    });
}

bool LinuxPlatform::pathsAnswer(const QStringList& paths, int msecs) const
{
    return ::pathsAnswer(paths, msecs);
}

QString LinuxPlatform::shellExecute(
    const QString& file, const QString& parameters, const QString& directory, int showCommand)
{
    Q_UNUSED(showCommand);
    QString failure;
    shellOpen(file, parameters, directory, &failure);
    return failure;
}

namespace {

// One client of the notification service for the application's life, made where the
// event loop is; gone with the application, before Qt's bus connections.
DesktopNotifications* notifications()
{
    static QPointer<DesktopNotifications> instance;
    if (!instance && QCoreApplication::instance())
        instance = new DesktopNotifications(QCoreApplication::instance());
    return instance;
}

}

quint32 LinuxPlatform::notify(const Notification& notification)
{
    // One that asks nothing needs no answers: it is sent from whatever thread shows it.
    if (!notification.onAction)
        return sendNotification(notification);
    DesktopNotifications* service = notifications();
    return service ? service->notify(notification) : 0;
}

void LinuxPlatform::withdrawNotification(quint32 id)
{
    if (DesktopNotifications* service = notifications())
        service->withdraw(id);
}

namespace {

// A text may carry a value of the user's own, such as a stored path thousands of
// characters long: the box would grow past the screen and hide its button. A long word
// keeps its start and its end in the box; standard error has the whole text.
QString errorBoxText(const QString& text)
{
    constexpr qsizetype LongestWord = 80;
    constexpr qsizetype KeptEachSide = 38;
    QStringList words = text.split(QLatin1Char(' '));
    for (QString& word : words)
        if (word.size() > LongestWord)
            word = word.left(KeptEachSide) + QChar(0x2026) + word.right(KeptEachSide);
    return words.join(QLatin1Char(' '));
}

}

void LinuxPlatform::reportError(const QString& text)
{
    writeErrorLine(QCoreApplication::applicationName() + QLatin1String(": ") + text);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // Whether to show a text again is decided above the platform, by reportError().
    QMessageBox box(
        QMessageBox::Critical, QApplication::applicationDisplayName(), errorBoxText(text), QMessageBox::Ok);
    box.exec();
}

void LinuxPlatform::showMessage(const QString& text)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        writeErrorLine(QCoreApplication::applicationName() + QLatin1String(": ") + text);
        return;
    }
    // Without a parent the box is centred on the screen.
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text, QMessageBox::Ok);
    box.exec();
}

QString LinuxPlatform::programDirectory() const
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

// An XEmbed tray (the selection of the screen's tray manager) or a StatusNotifierItem
// host (org.kde.StatusNotifierWatcher on the session bus), as Qt finds them.
bool LinuxPlatform::systemTrayAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

namespace {

// The platform behind platform(): the real one, until a test replaces it.
std::unique_ptr<Platform>& current()
{
    static std::unique_ptr<Platform> instance = std::make_unique<LinuxPlatform>();
    return instance;
}

}

Platform& platform()
{
    return *current();
}

std::unique_ptr<Platform> setPlatform(std::unique_ptr<Platform> replacement)
{
    std::unique_ptr<Platform> previous = std::move(current());
    current() = std::move(replacement);
    return previous;
}
