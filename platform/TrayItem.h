// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <QObject>
#include <QSystemTrayIcon>

// A tray icon of the platform's own, beside Qt's QSystemTrayIcon, for a tray that Qt's
// icons can no longer reach (see Platform::createTrayItem). Its activations come as
// QSystemTrayIcon's do.
class TrayItem : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool isVisible() const = 0;

Q_SIGNALS:
    void activated(QSystemTrayIcon::ActivationReason reason);
};
