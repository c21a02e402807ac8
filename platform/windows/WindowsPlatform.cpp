// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/windows/WindowsPlatform.h"

#include "platform/MessageBoxes.h"
#include "platform/windows/WindowsSecondTicker.h"

#include <cstdio>
#include <QApplication>
#include <QCoreApplication>
#include <QSystemTrayIcon>
#include <QWidget>
#include <shellapi.h>

QDateTime WindowsPlatform::currentDateTime() const
{
    return QDateTime::currentDateTime();
}

SecondTicker* WindowsPlatform::createSecondTicker(QObject* parent)
{
    return new WindowsSecondTicker(parent);
}

namespace {

// The owner of the shell's windows (its error boxes): the application's main window.
HWND mainWindowHandle()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("Form1") && widget->testAttribute(Qt::WA_WState_Created))
            return reinterpret_cast<HWND>(widget->winId());
    return nullptr;
}

void writeError(const QString& text)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(text));
    std::fflush(stderr);
}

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
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(mainWindowHandle(), nullptr, wideFile.c_str(),
        wideParameters.c_str(), wideDirectory.c_str(), showCommand));
    // Values up to 32 are the shell's errors.
    if (result > 32)
        return QString();
    const QString failure = QStringLiteral("the shell could not open it (error %1)").arg(qint64(result));
    writeError(QStringLiteral("cannot open \"%1\": %2").arg(file, failure));
    return failure;
}

// The notification area's balloons have no actions and no lasting place: no service here.
quint32 WindowsPlatform::notify(const Notification& notification)
{
    Q_UNUSED(notification);
    return 0;
}

void WindowsPlatform::withdrawNotification(quint32 id)
{
    Q_UNUSED(id);
}

void WindowsPlatform::reportError(const QString& text, const QString& line)
{
    showErrorBox(text, line);
}

void WindowsPlatform::showMessage(const QString& text)
{
    showMessageBox(text);
}

QString WindowsPlatform::programDirectory() const
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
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
