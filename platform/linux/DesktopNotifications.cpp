// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/linux/DesktopNotifications.h"

#include "platform/Application.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QStringList>
#include <QVariantMap>

namespace {

// Shows desktop notifications through blocking calls on the session bus and routes the user's
// answers back to callbacks. A free function asks the service what it can do, then sends the
// notification and gives its id, with 0 for failure. The class adds answers on top: it subscribes
// to the service's signals first, sends, and then keeps the callback under the id returned. That
// entry lives until the notification is closed or withdrawn.
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");

QDBusMessage callService(const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, NotificationCallTimeoutMsecs);
}

bool sessionBusReachable()
{
    // Qt's bus connection needs the application object.
    return QCoreApplication::instance() && QDBusConnection::sessionBus().isConnected();
}

}

// Escapes only for a service that reads markup, where a plain "<" could be taken for a tag; any
// other service would show the escapes literally.
QString notificationBody(const QString& text, bool serviceReadsMarkup)
{
    return serviceReadsMarkup ? text.toHtmlEscaped() : text;
}

DesktopNotifications::DesktopNotifications(QObject* parent)
    : QObject(parent)
{
}

quint32 sendNotification(const Notification& notification)
{
    if (!sessionBusReachable())
        return 0;
    const QDBusMessage capabilities = callService(QStringLiteral("GetCapabilities"), {});
    if (capabilities.type() != QDBusMessage::ReplyMessage)
        return 0;
    // An empty reply counts as no markup support, so the body then goes out unescaped.
    const bool markup = !capabilities.arguments().isEmpty()
        && capabilities.arguments().constFirst().toStringList().contains(QLatin1String("body-markup"));

    // The service takes actions as one flat list of alternating keys and labels: two actions make
    // four strings.
    QStringList actions;
    for (const auto& [key, label] : notification.actions) {
        actions.append(key);
        actions.append(label);
    }
    QVariantMap hints;
    // The desktop finds the program's name, icon and notification settings by this name.
    // Also from the launcher, which has no application of Solvane's.
    hints.insert(QStringLiteral("desktop-entry"), QString::fromLatin1(ApplicationId));
    // The service expects a byte here, hence uchar rather than int; 1 is normal urgency.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(1)));
    // 0 means the notification never expires, -1 leaves the time to the service.
    const qint32 expireTimeout = notification.resident ? 0 : -1;
    const QDBusMessage reply = callService(QStringLiteral("Notify"),
        { QString::fromLatin1(ApplicationTitle), quint32(0), QStringLiteral("solvane"), notification.summary,
            notificationBody(notification.body, markup), actions, hints, expireTimeout });
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return 0;
    return reply.arguments().constFirst().toUInt();
}

quint32 DesktopNotifications::notify(const Notification& notification)
{
    const bool answered = notification.onAction && !notification.actions.isEmpty();
    // Before the notification exists, so that no answer to it can come unheard.
    if (answered && (!sessionBusReachable() || !watchAnswers()))
        return 0;
    const quint32 id = sendNotification(notification);
    // The blocking call runs no event loop, so an answer is delivered only after this entry
    // exists.
    if (id != 0 && answered)
        m_answers.insert(id, notification.onAction);
    return id;
}

void DesktopNotifications::withdraw(quint32 id)
{
    // Removing the entry first means a late answer finds no callback. An id without an entry, such
    // as one sent without actions, makes no call.
    if (id == 0 || !m_answers.remove(id) || !sessionBusReachable())
        return;
    callService(QStringLiteral("CloseNotification"), { id });
}

bool DesktopNotifications::watchAnswers()
{
    if (m_watching)
        return true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    m_watching = bus.connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), this,
                     SLOT(actionInvoked(uint, QString)))
        && bus.connect(Service, Path, Interface, QStringLiteral("NotificationClosed"), this,
            SLOT(notificationClosed(uint, uint)));
    return m_watching;
}

void DesktopNotifications::actionInvoked(uint id, const QString& key)
{
    // A copy: the answer may withdraw the notification, or end the program.
    const auto answer = m_answers.value(id);
    // An id without an entry gives an empty function and is ignored.
    if (answer)
        answer(key);
}

void DesktopNotifications::notificationClosed(uint id, uint reason)
{
    Q_UNUSED(reason);
    m_answers.remove(id);
}
