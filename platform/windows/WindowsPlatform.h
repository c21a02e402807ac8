// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include "platform/Platform.h"

// The platform on the Windows desktop: the system clock and a waitable-timer ticker,
// the shell's open (ShellExecuteW), message boxes for the error report and the plain
// message, the notification area through QSystemTrayIcon.
class WindowsPlatform : public Platform {
public:
    QDateTime currentDateTime() const override;
    SecondTicker* createSecondTicker(QObject* parent) override;
    QString shellExecute(
        const QString& file, const QString& parameters, const QString& directory, int showCommand) override;
    quint32 notify(const Notification& notification) override;
    void withdrawNotification(quint32 id) override;
    void reportError(const QString& text, const QString& line = QString()) override;
    void showMessage(const QString& text) override;
    QString programDirectory() const override;
    SystemTrays systemTrays() const override;
};
