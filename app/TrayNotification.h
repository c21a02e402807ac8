// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <QImage>
#include <QPixmap>
#include <QSystemTrayIcon>

class QMenu;

// The tray icon's notifications reach the clock window's mouse-move handler as the code
// of the mouse event on the icon, as the Windows shell reports them.
namespace Tray {
inline constexpr int MouseMove = 0x200; // WM_MOUSEMOVE
inline constexpr int LeftButtonDown = 0x201; // WM_LBUTTONDOWN
inline constexpr int LeftButtonDoubleClick = 0x203; // WM_LBUTTONDBLCLK
inline constexpr int RightButtonDown = 0x204; // WM_RBUTTONDOWN
inline constexpr int MiddleButtonDown = 0x207; // WM_MBUTTONDOWN
}

// The code of the mouse event behind an activation of the tray icon. Both kinds of tray
// report a right-button press (or the host's context-menu request) as Context, a left
// press (the host's activate request) as Trigger.
int trayNotificationCode(QSystemTrayIcon::ActivationReason reason);

// Exports the menu for StatusNotifierItem hosts that draw it themselves (over DBusMenu)
// and returns whether the tray took it. Qt makes the menu a platform menu for that; an
// XEmbed tray makes none and would instead pop the menu up itself on a right press,
// besides reporting the press: there the menu is left to the press's handler alone.
bool exportTrayMenu(QSystemTrayIcon* icon, QMenu* menu);

// The picture of the tray and window icon: the icon bitmap, which has no mask of its own,
// with a mask that makes its background, the colour of its top-left corner, transparent.
QPixmap iconPicture(const QImage& bitmap);
