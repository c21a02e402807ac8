#include "app/LaunchFailure.h"

Notification launchFailureNotification(const QString& file, const QString& parameters, const QString& failure)
{
    QString programLine = file;
    if (parameters != QLatin1String("\"\""))
        programLine += QLatin1Char(' ') + parameters;
    Notification notification;
    notification.summary = QString::fromLatin1(LaunchFailureSummary);
    notification.body = programLine + QLatin1Char('\n') + failure;
    // The user may be away when the start time comes; it waits to be seen.
    notification.resident = true;
    return notification;
}
