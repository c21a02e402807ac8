// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include "platform/Platform.h"

#include <QHash>
#include <QObject>

// Notifications through the freedesktop notification service (org.freedesktop.Notifications
// on the session bus). Each call waits for the service's answer, a short while at most, so
// a notification shown just before the program ends is delivered. Without a bus or a
// service, nothing is shown and notify() returns 0. The answers to actions come through
// the event loop of the object's thread.
class DesktopNotifications : public QObject {
    Q_OBJECT
public:
    explicit DesktopNotifications(QObject* parent = nullptr);

    quint32 notify(const Notification& notification);
    void withdraw(quint32 id);

private Q_SLOTS:
    void actionInvoked(uint id, const QString& key);
    void notificationClosed(uint id, uint reason);

private:
    bool watchAnswers();

    bool m_watching = false;
    QHash<quint32, std::function<void(const QString&)>> m_answers;
};

// Shows a notification and waits for its id, without watching for answers to its actions;
// 0 when no service took it. Usable from any thread.
quint32 sendNotification(const Notification& notification);

// How long a call waits for the service: long enough for one that is started on demand to
// answer, short enough that the clock does not visibly stop when none does.
inline constexpr int NotificationCallTimeoutMsecs = 2000;

// The notification's body as the service wants it: a service that reads markup gets the
// text with its markup characters escaped, so a file name shows as it is.
QString notificationBody(const QString& text, bool serviceReadsMarkup);
