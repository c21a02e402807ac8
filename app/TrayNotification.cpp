// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "app/TrayNotification.h"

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
