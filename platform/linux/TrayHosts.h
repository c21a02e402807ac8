// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <QDBusConnection>

struct xcb_connection_t;

// The notification areas (system trays) of a Linux desktop, asked anew at each call:
// a panel may come up after Solvane (an autostart entry racing the panel) or go away.
// Qt asks only once, when the first tray icon is made, and keeps its answer.
namespace TrayHosts {

inline constexpr const char* WatcherService = "org.kde.StatusNotifierWatcher";

// Whether the StatusNotifierWatcher on this bus says a host is registered that shows
// StatusNotifierItems (lxqt-panel, waybar, Plasma, GNOME's extension, Xfce's systray).
bool statusNotifierHostRegistered(const QDBusConnection& bus);

// Whether the XEmbed tray selection of the screen (_NET_SYSTEM_TRAY_S<screen>) has an
// owner, the tray manager that embeds icons (trayer, MATE's and Xfce's areas).
bool xembedTrayOwned(xcb_connection_t* connection, int screen);

// The same for the display Qt's xcb platform is connected to; false on any other
// platform (Wayland, offscreen), which has no XEmbed tray.
bool xembedTrayOwnedOnQtDisplay();

}
