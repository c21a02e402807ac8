// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <map>
#include <memory>
#include <QList>
#include <QObject>

class QSystemTrayIcon;
// Platform.h: not included here, since moc's compilation unit may have windows.h, whose
// macros clash with its names, before this.
struct Notification;

// Notifications as balloons of the notification area (Windows 10 and 11 show them as
// toasts). Each has a tray icon of its own, added for it and removed once it is answered
// or withdrawn, or, unless it waits to be seen (resident), once its time is up. A balloon
// takes one answer, a click on it: the notification's first action, or for one without
// actions, that it was seen. The icon's menu offers every action; a click on the icon
// shows the balloon again, and for one without actions, which then has been seen, takes
// the icon away once its time is up. Lives on the GUI thread and is called there.
class TrayBalloons : public QObject {
    Q_OBJECT
public:
    explicit TrayBalloons(QObject* parent = nullptr);
    ~TrayBalloons() override;

    // Shows the notification under the id, one the caller chose and did not use before.
    void show(quint32 id, const Notification& notification);
    void withdraw(quint32 id);

    // Runs the event loop until no notification waits to be seen any more.
    void awaitSeen();

    // The icons of the notifications shown and not yet answered (tests).
    QList<QSystemTrayIcon*> icons() const;

    // How long a balloon that does not wait to be seen keeps its icon.
    static constexpr int ShownMsecs = 10000;
    void setShownMsecs(int msecs) { m_shownMsecs = msecs; }

Q_SIGNALS:
    // The last notification that waited to be seen has gone.
    void allSeen();

private:
    struct Shown;

    void showBalloon(const Shown& shown);
    void answer(quint32 id, const QString& key);
    void remove(quint32 id);
    bool anyResident() const;

    std::map<quint32, std::unique_ptr<Shown>> m_shown;
    int m_shownMsecs = ShownMsecs;
};

// The balloon's text: the body, and for a notification with actions, what a click on the
// balloon does.
QString balloonText(const Notification& notification);
