// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <memory>
#include <QDateTime>
#include <QString>
#include <QTime>

class QObject;
class SecondTicker;

// What the system needs of its platform beyond Qt's widgets: the clock, the shell,
// the error report, the message box. The real implementation lives in platform/linux/;
// tests install a recording double through setPlatform().
class Platform {
public:
    virtual ~Platform() = default;

    // The current local date and time.
    virtual QDateTime currentDateTime() const = 0;

    // The current local time of day, as the clock shows it.
    virtual QTime currentTime() const { return currentDateTime().time(); }

    // A new ticker at every turn of the wall-clock second, owned by the parent; not started.
    virtual SecondTicker* createSecondTicker(QObject* parent) = 0;

    // Opens a file, program or address as the desktop shell does (in place of ShellExecuteA).
    virtual void shellExecute(
        const QString& file, const QString& parameters, const QString& directory, int showCommand)
        = 0;

    // The application's default error report: a modal box captioned with the title.
    virtual void reportError(const QString& text) = 0;

    // A plain message (ShowMessage): a modal box captioned with the application's title,
    // the text and one OK button; returns when the user has closed it.
    virtual void showMessage(const QString& text) = 0;

    // The directory of the program file, ending in '/'.
    virtual QString programDirectory() const = 0;

    // Whether a notification area (a system tray) is there to show an icon in.
    virtual bool systemTrayAvailable() const = 0;
};

// The one accessor through which the system reaches its platform.
Platform& platform();

// Replaces the platform (tests); returns the previous one.
std::unique_ptr<Platform> setPlatform(std::unique_ptr<Platform> replacement);

inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;
