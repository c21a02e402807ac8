// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/LaunchFailure.h"

#include <QCoreApplication>

Notification launchFailureNotification(const QString& file, const QString& parameters, const QString& failure)
{
    QString programLine = file;
    if (parameters != QLatin1String("\"\""))
        programLine += QLatin1Char(' ') + parameters;
    Notification notification;
    notification.summary
        = QCoreApplication::translate("LaunchFailure", "Solvane could not start the program");
    // In the user's language; standard error has the reason in English.
    notification.body = programLine + QLatin1Char('\n') + platform().shownFailure(failure);
    // The user may be away when the start time comes; it waits to be seen.
    notification.resident = true;
    return notification;
}
