// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "app/TrayNotification.h"

#include <QBitmap>
#include <QMenu>

// Fits Qt's tray icon to the program's Tray codes, menu and picture. An unknown activation counts
// as a mouse move.
int trayNotificationCode(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Context:
        return Tray::RightButtonDown;
    case QSystemTrayIcon::Trigger:
        return Tray::LeftButtonDown;
    case QSystemTrayIcon::DoubleClick:
        return Tray::LeftButtonDoubleClick;
    case QSystemTrayIcon::MiddleClick:
        return Tray::MiddleButtonDown;
    case QSystemTrayIcon::Unknown:
        break;
    }
    return Tray::MouseMove;
}

bool exportTrayMenu(QSystemTrayIcon* icon, QMenu* menu)
{
    icon->setContextMenu(menu);
    // Looked up only after the menu is set, which is when Qt can create its platform menu; without
    // one the menu is taken off again.
    if (menu->platformMenu())
        return true;
    icon->setContextMenu(nullptr);
    return false;
}

QPixmap iconPicture(const QImage& bitmap)
{
    QPixmap picture = QPixmap::fromImage(bitmap);
    // Pixels matching the top-left one become transparent; a null image has none to read.
    if (!bitmap.isNull())
        picture.setMask(picture.createMaskFromColor(bitmap.pixelColor(0, 0), Qt::MaskInColor));
    return picture;
}
