// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include "platform/TrayItem.h"

#include <QDBusConnection>
#include <QIcon>
#include <QPointer>

class QDBusServiceWatcher;
class QMenu;
class StatusNotifierItemObject;
class DBusMenuObject;

// A StatusNotifierItem of Solvane's own on the session bus, with its menu exported over
// DBusMenu, for a host that came up after Qt settled on the XEmbed tray: Qt decides once
// per process which protocol its tray icons speak. Shown, it owns a bus name of its own
// and registers it with the host's watcher, again whenever the watcher starts anew (a
// panel's restart); hidden, it gives the name up, which takes it off the host.
class StatusNotifierItem : public TrayItem {
    Q_OBJECT
public:
    StatusNotifierItem(
        const QDBusConnection& bus, const QIcon& icon, const QString& toolTip, QMenu* menu, QObject* parent);

    // The bus name it owns while shown.
    QString service() const { return m_service; }
    ~StatusNotifierItem() override;

    void show() override;
    void hide() override;
    bool isVisible() const override { return m_visible; }

    // What the host's requests and menu events come to; the menu's commands run from the
    // event loop, after the host has had its answer.
    void hostActivated(QSystemTrayIcon::ActivationReason reason);

private:
    void registerWithWatcher();

    QDBusConnection m_bus;
    QString m_service;
    bool m_visible = false;
    StatusNotifierItemObject* m_item;
    DBusMenuObject* m_menu;
    QDBusServiceWatcher* m_watcher;
};
