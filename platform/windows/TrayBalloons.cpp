// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/windows/TrayBalloons.h"

#include "platform/Platform.h"

#include <QApplication>
#include <QEventLoop>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {

// The application's icon; a tray icon without a picture is not shown at all.
QIcon trayPicture()
{
    const QIcon own = QApplication::windowIcon();
    return own.isNull() ? QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation) : own;
}

}

// With body "Saved" and a first action labelled "Open", the result is "Saved", a line break, then
// "Click this message: Open"; an empty body leaves the click line alone, without a break before
// it.
QString balloonText(const Notification& notification)
{
    if (notification.actions.isEmpty())
        return notification.body;
    const QString click = QCoreApplication::translate("TrayBalloons", "Click this message: %1")
                              .arg(notification.actions.constFirst().second);
    return notification.body.isEmpty() ? click : notification.body + QLatin1Char('\n') + click;
}

// Has no destructor of its own: whoever drops an entry must first dispose of the icon and the
// menu, as remove() and the destructor of TrayBalloons do. The menu stays null without actions.
struct TrayBalloons::Shown {
    Notification notification;
    QSystemTrayIcon* icon = nullptr;
    QMenu* menu = nullptr;
};

TrayBalloons::TrayBalloons(QObject* parent)
    : QObject(parent)
{
}

TrayBalloons::~TrayBalloons()
{
    for (auto& [id, shown] : m_shown) {
        delete shown->icon;
        delete shown->menu;
    }
}

void TrayBalloons::show(quint32 id, const Notification& notification)
{
    // An id still in use is replaced, not stacked: its old icon goes first. If that one was the
    // last resident, allSeen() is emitted here already.
    remove(id);
    auto& entry = m_shown[id];
    entry = std::make_unique<Shown>();
    Shown& shown = *entry;
    shown.notification = notification;
    shown.icon = new QSystemTrayIcon(trayPicture());
    shown.icon->setToolTip(notification.summary);
    if (!notification.actions.isEmpty()) {
        shown.menu = new QMenu;
        for (const auto& [key, label] : notification.actions) {
            // The lambda outlives the caller's notification, so it holds a copy of the key.
            const QString answered = key;
            connect(shown.menu->addAction(label), &QAction::triggered, this,
                [this, id, answered] { answer(id, answered); });
        }
        // The icon does not take ownership of the menu, hence the separate pointer in the entry.
        shown.icon->setContextMenu(shown.menu);
    }
    connect(shown.icon, &QSystemTrayIcon::messageClicked, this, [this, id] {
        // Looked up by id instead of holding the entry, which may be gone by the time the signal
        // comes.
        const auto it = m_shown.find(id);
        if (it == m_shown.end())
            return;
        const auto& actions = it->second->notification.actions;
        // The empty key means "seen": answer() then removes the entry without calling onAction.
        answer(id, actions.isEmpty() ? QString() : actions.constFirst().first);
    });
    connect(
        shown.icon, &QSystemTrayIcon::activated, this, [this, id](QSystemTrayIcon::ActivationReason reason) {
            const auto it = m_shown.find(id);
            // Context is the request for the menu, which must not bring the balloon up again.
            if (it == m_shown.end() || reason == QSystemTrayIcon::Context)
                return;
            showBalloon(*it->second);
            // Nothing else to answer: seen now, and gone when the balloon is.
            if (it->second->notification.actions.isEmpty())
                QTimer::singleShot(m_shownMsecs, this, [this, id] { remove(id); });
        });
    // Before showBalloon(), since Qt shows a message only for a visible icon.
    shown.icon->show();
    showBalloon(shown);
    if (!notification.resident)
        QTimer::singleShot(m_shownMsecs, this, [this, id] { remove(id); });
}

void TrayBalloons::showBalloon(const Shown& shown)
{
    shown.icon->showMessage(
        shown.notification.summary, balloonText(shown.notification), shown.icon->icon(), m_shownMsecs);
}

void TrayBalloons::answer(quint32 id, const QString& key)
{
    const auto it = m_shown.find(id);
    if (it == m_shown.end())
        return;
    // A copy: the answer may withdraw the notification, or show another.
    const auto onAction = it->second->notification.onAction;
    // Removed before the handler runs, so a second answer to the same id finds nothing and the
    // action runs once at most.
    remove(id);
    if (onAction && !key.isEmpty())
        onAction(key);
}

void TrayBalloons::withdraw(quint32 id)
{
    remove(id);
}

void TrayBalloons::remove(quint32 id)
{
    const auto it = m_shown.find(id);
    // An unknown id is ignored, so a timer that fires after an answer or a withdrawal does
    // nothing.
    if (it == m_shown.end())
        return;
    // Read now, because the erase below destroys the entry.
    const bool resident = it->second->notification.resident;
    // Later: this may run inside one of the icon's or the menu's own signals.
    it->second->icon->hide();
    it->second->icon->deleteLater();
    if (it->second->menu)
        it->second->menu->deleteLater();
    m_shown.erase(it);
    // Checked after the erase, so that the entry just removed does not count. With two residents,
    // only the second removal emits.
    if (resident && !anyResident())
        Q_EMIT allSeen();
}

bool TrayBalloons::anyResident() const
{
    for (const auto& [id, shown] : m_shown)
        if (shown->notification.resident)
            return true;
    return false;
}

void TrayBalloons::awaitSeen()
{
    // Without a resident nothing would emit allSeen(), and the loop would never quit.
    if (!anyResident())
        return;
    QEventLoop loop;
    connect(this, &TrayBalloons::allSeen, &loop, &QEventLoop::quit);
    loop.exec();
}

QList<QSystemTrayIcon*> TrayBalloons::icons() const
{
    QList<QSystemTrayIcon*> shown;
    for (const auto& [id, entry] : m_shown)
        shown.append(entry->icon);
    return shown;
}
