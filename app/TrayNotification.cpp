// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "app/TrayNotification.h"

int trayNotificationCode(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Context:
        return tray::RightButtonDown;
    case QSystemTrayIcon::Trigger:
        return tray::LeftButtonDown;
    case QSystemTrayIcon::DoubleClick:
        return tray::LeftButtonDoubleClick;
    case QSystemTrayIcon::MiddleClick:
        return tray::MiddleButtonDown;
    case QSystemTrayIcon::Unknown:
        break;
    }
    return tray::MouseMove;
}
