// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/windows/WindowsPlatform.h"

#include "platform/AwayFromGui.h"
#include "platform/LaunchFailure.h"
#include "platform/text/ErrorLine.h"
#include "platform/windows/TrayBalloons.h"
#include "platform/windows/WindowsSecondTicker.h"
#include "platform/windows/WindowsSingleInstance.h"
#include "platform/windows/WindowsWallClockAlarm.h"

#include <condition_variable>
#include <mutex>
#include <objbase.h>
#include <optional>
#include <QApplication>
#include <QCoreApplication>
#include <QSystemTrayIcon>
#include <QThread>
#include <QWidget>
#include <shellapi.h>

std::unique_ptr<SingleInstance> WindowsPlatform::createSingleInstance(const QString& store)
{
    return std::make_unique<WindowsSingleInstance>(store);
}

void WindowsPlatform::setMainWindow(QWidget* window)
{
    m_mainWindow = window;
}

SecondTicker* WindowsPlatform::createSecondTicker(QObject* parent)
{
    return new WindowsSecondTicker(parent);
}

std::unique_ptr<WallClockAlarm> WindowsPlatform::createWallClockAlarm(
    std::function<void(WallClockAlarm::Wake)> onWake)
{
    return std::make_unique<WindowsWallClockAlarm>(std::move(onWake));
}

namespace {

// The system window of a window once Qt has made it; none before (the desktop then owns).
HWND windowHandle(QWidget* window)
{
    return window && window->testAttribute(Qt::WA_WState_Created) ? reinterpret_cast<HWND>(window->winId())
                                                                  : nullptr;
}

void writeError(const QString& text)
{
    writeErrorLine(QCoreApplication::applicationName() + QLatin1String(": ") + text);
}

bool onGuiThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

// What the end of the process waits for: the opens under way, which only this process
// does, and the program's wait for its notifications to be seen, which only it shows.
// Never destroyed: the forced end's thread may use it while the process ends.
class ProcessEnd {
public:
    void openBegun()
    {
        const std::lock_guard lock(m_mutex);
        ++m_opens;
    }
    void openDone()
    {
        const std::lock_guard lock(m_mutex);
        --m_opens;
        m_changed.notify_all();
    }
    void setAwaitingSeen(bool awaiting)
    {
        const std::lock_guard lock(m_mutex);
        m_awaitingSeen = awaiting;
        m_changed.notify_all();
    }
    void waitForOpens()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_opens == 0; });
    }
    void waitUntilFree()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_opens == 0 && !m_awaitingSeen; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_opens = 0;
    bool m_awaitingSeen = false;
};

ProcessEnd& processEnd()
{
    static ProcessEnd* const end = new ProcessEnd;
    return *end;
}

DWORD WINAPI endProcessLater(void* msecs)
{
    Sleep(DWORD(reinterpret_cast<INT_PTR>(msecs)));
    processEnd().waitUntilFree();
    // Standard error has nothing waiting: each line is flushed as it is written.
    TerminateProcess(GetCurrentProcess(), 0);
    return 0;
}

// The Windows error that a result of ShellExecute stands for; its own numbers up to 32 are
// partly the system's and partly of its own.
DWORD systemErrorOfShell(qint64 result)
{
    switch (result) {
    case 0:
    case SE_ERR_OOM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case SE_ERR_SHARE:
        return ERROR_SHARING_VIOLATION;
    case SE_ERR_ASSOCINCOMPLETE:
    case SE_ERR_NOASSOC:
        return ERROR_NO_ASSOCIATION;
    case SE_ERR_DDETIMEOUT:
    case SE_ERR_DDEFAIL:
    case SE_ERR_DDEBUSY:
        return ERROR_DDE_FAIL;
    case SE_ERR_DLLNOTFOUND:
        return ERROR_DLL_NOT_FOUND;
    default:
        // ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_BAD_FORMAT, SE_ERR_ACCESSDENIED
        // (ERROR_ACCESS_DENIED) have the system's numbers.
        return DWORD(result);
    }
}

}

QString systemErrorText(unsigned long code)
{
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    const QString text = length ? QString::fromWCharArray(buffer, int(length)).trimmed() : QString();
    LocalFree(buffer);
    return text;
}

QString shellFailureText(qint64 result)
{
    const QString words = systemErrorText(systemErrorOfShell(result));
    return words.isEmpty() ? QStringLiteral("error %1").arg(result)
                           : QStringLiteral("error %1: %2").arg(QString::number(result), words);
}

namespace {

// The shell's own open, with the texts as they are given: the file's default action, the
// parameter text as the program's command line, the working directory. Returns why it
// opened nothing; empty on success.
QString openWithShell(
    HWND owner, const QString& file, const QString& parameters, const QString& directory, int showCommand)
{
    // The shell's handlers of a file type may be COM objects, which want a single-threaded
    // apartment; OLE1 DDE is not wanted.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const std::wstring wideFile = file.toStdWString();
    const std::wstring wideParameters = parameters.toStdWString();
    const std::wstring wideDirectory = directory.toStdWString();
    // Looked at first, on this thread alone: Wine's shell makes the working directory the
    // process's current one for the start, holding the process's lock of it meanwhile, so a
    // share that does not answer there would hold every thread of Solvane.
    if (!wideDirectory.empty())
        GetFileAttributesW(wideDirectory.c_str());
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(
        owner, nullptr, wideFile.c_str(), wideParameters.c_str(), wideDirectory.c_str(), showCommand));
    if (SUCCEEDED(com))
        CoUninitialize();
    // Values up to 32 are the shell's errors.
    return result > 32 ? QString()
                       : QStringLiteral("the shell could not open it (%1)").arg(shellFailureText(result));
}

QString cannotOpen(const QString& file, const QString& failure)
{
    return QStringLiteral("cannot open \"%1\": %2").arg(file, failure);
}

}

// An empty file text opens nothing (the shell would otherwise open the working directory
// in Explorer). The open runs away from the caller, so that a file or working directory
// on a share that does not answer holds neither the clock nor the launch watch; once the
// caller has stopped waiting, the open tells a failure itself.
QString WindowsPlatform::shellExecute(
    const QString& file, const QString& parameters, const QString& directory, int showCommand)
{
    if (file.isEmpty()) {
        writeError(QStringLiteral("cannot open \"\": no file given"));
        return QStringLiteral("no file given");
    }
    struct Open {
        std::mutex mutex;
        // Why nothing was opened (empty: opened), once the shell has answered.
        std::optional<QString> failure;
        bool abandoned = false;
    };
    const auto open = std::make_shared<Open>();
    // An owner of another thread's would tie the shell's windows to a thread that may be
    // held: from the launch watch the desktop owns them.
    const HWND owner = onGuiThread() ? windowHandle(m_mainWindow) : nullptr;
    processEnd().openBegun();
    awayWithin(ShellAnswerMsecs, [open, owner, file, parameters, directory, showCommand] {
        const QString failure = openWithShell(owner, file, parameters, directory, showCommand);
        bool late = false;
        {
            const std::lock_guard lock(open->mutex);
            open->failure = failure;
            late = open->abandoned;
        }
        if (late && !failure.isEmpty()) {
            writeError(cannotOpen(file, failure));
            platform().notify(launchFailureNotification(file, parameters, failure));
        }
        processEnd().openDone();
        return true;
    });
    const std::lock_guard lock(open->mutex);
    if (open->failure) {
        if (!open->failure->isEmpty())
            writeError(cannotOpen(file, *open->failure));
        return *open->failure;
    }
    open->abandoned = true;
    const QString opened = directory.isEmpty() ? QStringLiteral("\"%1\"").arg(file)
                                               : QStringLiteral("\"%1\" in \"%2\"").arg(file, directory);
    writeError(QStringLiteral("%1: its file system does not answer yet; the program starts once it does")
                   .arg(opened));
    return QString();
}

void WindowsPlatform::endProcessAfter(int msecs)
{
    static std::atomic<bool> armed { false };
    if (armed.exchange(true))
        return;
    // A thread of the system's own, which needs nothing of the C++ runtime at the end.
    const HANDLE thread
        = CreateThread(nullptr, 0, endProcessLater, reinterpret_cast<void*>(INT_PTR(msecs)), 0, nullptr);
    if (thread)
        CloseHandle(thread);
    else
        writeError(QStringLiteral("cannot prepare the end after the launch (error %1)").arg(GetLastError()));
}

TrayBalloons* WindowsPlatform::balloons()
{
    if (!m_balloons)
        m_balloons = new TrayBalloons(QCoreApplication::instance());
    return m_balloons;
}

quint32 WindowsPlatform::notify(const Notification& notification)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!qobject_cast<QApplication*>(application))
        return 0;
    const bool guiThread = QThread::currentThread() == application->thread();
    if (guiThread && !QSystemTrayIcon::isSystemTrayAvailable())
        return 0;
    const quint32 id = ++m_lastNotification;
    if (guiThread) {
        balloons()->show(id, notification);
    } else {
        // The launch watch's thread: the GUI thread may be held (a display that does not
        // answer), so the id is given now and the balloon follows when it runs.
        QMetaObject::invokeMethod(
            application, [this, id, notification] { balloons()->show(id, notification); },
            Qt::QueuedConnection);
    }
    return id;
}

void WindowsPlatform::withdrawNotification(quint32 id)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!qobject_cast<QApplication*>(application))
        return;
    if (QThread::currentThread() == application->thread()) {
        if (m_balloons)
            m_balloons->withdraw(id);
        return;
    }
    QMetaObject::invokeMethod(
        application, [this, id] { balloons()->withdraw(id); }, Qt::QueuedConnection);
}

void WindowsPlatform::awaitNotificationsSeen()
{
    processEnd().setAwaitingSeen(true);
    // An open under way may yet fail, which is told as a notification.
    awayFromGui([] {
        processEnd().waitForOpens();
        return true;
    });
    QCoreApplication* application = QCoreApplication::instance();
    if (qobject_cast<QApplication*>(application)) {
        // What the launch watch's thread and a late open asked for last.
        QCoreApplication::sendPostedEvents(application, QEvent::MetaCall);
        if (m_balloons)
            m_balloons->awaitSeen();
    }
    processEnd().setAwaitingSeen(false);
}

// The shell's notification area, the one kind of tray there is.
SystemTrays WindowsPlatform::systemTrays() const
{
    const bool available = QSystemTrayIcon::isSystemTrayAvailable();
    return { available, available };
}

std::unique_ptr<Platform> makeNativePlatform()
{
    return std::make_unique<WindowsPlatform>();
}
