// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/windows/WindowsPlatform.h"

#include "platform/text/ErrorLine.h"
#include "platform/windows/TrayBalloons.h"
#include "platform/windows/WindowsSecondTicker.h"
#include "platform/windows/WindowsSingleInstance.h"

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

// The shell's own open, with the texts as they are given: the file's default action, the
// parameter text as the program's command line, the working directory. An empty file text
// opens nothing (the shell would otherwise open the working directory in Explorer).
QString WindowsPlatform::shellExecute(
    const QString& file, const QString& parameters, const QString& directory, int showCommand)
{
    if (file.isEmpty()) {
        writeError(QStringLiteral("cannot open \"\": no file given"));
        return QStringLiteral("no file given");
    }
    const std::wstring wideFile = file.toStdWString();
    const std::wstring wideParameters = parameters.toStdWString();
    const std::wstring wideDirectory = directory.toStdWString();
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(windowHandle(m_mainWindow), nullptr,
        wideFile.c_str(), wideParameters.c_str(), wideDirectory.c_str(), showCommand));
    // Values up to 32 are the shell's errors.
    if (result > 32)
        return QString();
    const QString failure = QStringLiteral("the shell could not open it (%1)").arg(shellFailureText(result));
    writeError(QStringLiteral("cannot open \"%1\": %2").arg(file, failure));
    return failure;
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
    QCoreApplication* application = QCoreApplication::instance();
    if (!qobject_cast<QApplication*>(application))
        return;
    // What the launch watch's thread asked for last.
    QCoreApplication::sendPostedEvents(application, QEvent::MetaCall);
    if (m_balloons)
        m_balloons->awaitSeen();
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
