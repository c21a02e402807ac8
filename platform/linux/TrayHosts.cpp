// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/linux/TrayHosts.h"

#include <cstdlib>
#include <memory>
#include <QByteArray>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <xcb/xcb.h>

namespace TrayHosts {

// Blocks on one D-Bus round trip; a missing connection, an error reply or an empty answer all
// count as no host.
bool statusNotifierHostRegistered(const QDBusConnection& bus)
{
    if (!bus.isConnected())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(QLatin1String(WatcherService),
        QStringLiteral("/StatusNotifierWatcher"), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << QLatin1String(WatcherService) << QStringLiteral("IsStatusNotifierHostRegistered");
    // Where no watcher runs, the bus answers at once rather than starting one.
    get.setAutoStartService(false);
    const QDBusMessage reply = bus.call(get);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    // Properties.Get wraps the value in a D-Bus variant, so it is unwrapped before the bool is
    // read; a reply of another type comes out false.
    return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toBool();
}

bool xembedTrayOwned(xcb_connection_t* connection, int screen)
{
    if (!connection || xcb_connection_has_error(connection))
        return false;
    // Each screen has its own selection: screen 0 gives "_NET_SYSTEM_TRAY_S0".
    const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(screen);
    // The 0 (only_if_exists) has the server create an unknown atom, so a tray that never ran shows
    // up below as a selection without owner. xcb allocates replies with malloc, hence std::free.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, name.size(), name.constData()), nullptr),
        &std::free);
    if (!atom)
        return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr),
        &std::free);
    return owner && owner->owner != XCB_NONE;
}

bool xembedTrayOwnedOnQtDisplay()
{
    // Null without a QGuiApplication or when Qt runs on a platform other than xcb.
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11)
        return false;
    // The screen Qt's xcb platform opened, as it names the tray selection: the display
    // name's screen.
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    // A null name means $DISPLAY: ":0.1" gives screen 1, ":0" gives screen 0.
    if (!xcb_parse_display(nullptr, &host, &display, &screen))
        screen = 0;
    std::free(host);
    // The connection stays Qt's and is only borrowed for the queries.
    return xembedTrayOwned(x11->connection(), screen);
}

}
