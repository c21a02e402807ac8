// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include "platform/FolderListing.h"
#include "platform/SingleInstance.h"
#include "platform/WallClockAlarm.h"

#include <functional>
#include <memory>
#include <optional>
#include <QByteArrayList>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <utility>

class QIcon;
class QMenu;
class QObject;
class QWidget;
class SecondTicker;
class TrayItem;

// A desktop notification: a summary line, a body of plain text and the actions offered,
// each a key of our own and the label the user sees.
struct Notification {
    QString summary;
    QString body;
    QList<std::pair<QString, QString>> actions;
    // Stays on the desktop until the user acts on it, instead of expiring.
    bool resident = false;
    // Called from the event loop with the key of the action the user chose.
    std::function<void(const QString& key)> onAction;
};

// The notification areas (system trays) by the protocol an icon reaches them with: a
// StatusNotifierItem host on the session bus, or the screen's XEmbed tray manager. Qt
// makes a tray icon for one of them, the first if it is there when the icon is made, and
// that icon shows in that kind of tray only. A system with one kind of tray sets both.
struct SystemTrays {
    bool statusNotifierHost = false;
    bool xembedTray = false;
    bool any() const { return statusNotifierHost || xembedTray; }
};

// A drive as the drive box lists it: its root ("/", "/media/stick", "C:/") and the
// volume's label, empty where none can be read.
struct Drive {
    QString root;
    QString label;
};

// What the system needs of its platform beyond Qt's widgets: the clock, the shell,
// the error report, the message box, the file system's texts, the instance guard. Every
// part that differs between operating systems is reached through it. The real
// implementation is one per system, platform/linux/ or platform/windows/, which the
// build chooses; tests install a recording double through setPlatform().
class Platform {
public:
    virtual ~Platform() = default;

    // Prepares the process before anything else (Linux: a closed standard error,
    // `solvane 2>&1 | head`, must not end Solvane at its next line, so SIGPIPE is
    // ignored; the launcher is forked while the process is small, and the forced end
    // after a launch is made ready). By default nothing.
    virtual void prepareProcess() { }

    // Prepares the display before the application object exists: the choice of Qt's
    // platform plugin and its options where the desktop needs one, the filter of Qt's
    // notices that tell the user nothing, and (Linux) no session bus started for Solvane.
    // Returns the environment variables it set itself; the caller unsets them once the
    // application runs, so a launched program makes its own choice. By default nothing.
    virtual QByteArrayList prepareDisplay() { return {}; }

    // The guard of one running Solvane per settings store (the store's file or name), or
    // none where the platform has no such guard: then the clock runs unguarded.
    virtual std::unique_ptr<SingleInstance> createSingleInstance(const QString& store)
    {
        Q_UNUSED(store);
        return nullptr;
    }

    // The application's main window (the clock window), which owns what the shell shows
    // for an open (shellExecute's owner window); none before it is made.
    virtual void setMainWindow(QWidget* window) { Q_UNUSED(window); }

    // The current local date and time.
    virtual QDateTime currentDateTime() const = 0;

    // The current local time of day, as the clock shows it.
    virtual QTime currentTime() const { return currentDateTime().time(); }

    // A new ticker at every turn of the wall-clock second, owned by the parent; not started.
    virtual SecondTicker* createSecondTicker(QObject* parent) = 0;

    // An alarm that calls onWake on a thread of its own at the wall-clock instants it is set
    // to. None where the platform has no such thread.
    virtual std::unique_ptr<WallClockAlarm> createWallClockAlarm(
        std::function<void(WallClockAlarm::Wake)> onWake)
    {
        Q_UNUSED(onWake);
        return nullptr;
    }

    // Ends the process with status 0 after msecs unless it has ended by then, running
    // nothing more of it: after the launch, a display that stopped answering must not keep
    // it from ending.
    virtual void endProcessAfter(int msecs) { Q_UNUSED(msecs); }

    // Opens a file, program or address as the desktop shell does (in place of ShellExecuteA).
    // Returns why nothing could be opened, as standard error was told; empty on success, and
    // where the platform has not heard yet (a file system slow to answer), in which case it
    // opens the file once it can and tells a failure itself.
    virtual QString shellExecute(
        const QString& file, const QString& parameters, const QString& directory, int showCommand)
        = 0;

    // Tells ahead of it the open that shellExecute() will be asked for in the minute from the
    // instant at, so the platform can do the path work before and the open itself at that
    // instant, whatever this process does then. A shellExecute() of the same file, parameters
    // and directory in that minute takes that open and answers it; cancelPreparedOpen() (or a
    // shellExecute() of anything else) drops it. Where it does nothing, shellExecute() opens.
    virtual void prepareShellExecute(
        const QString& file, const QString& parameters, const QString& directory, const QDateTime& at)
    {
        Q_UNUSED(file);
        Q_UNUSED(parameters);
        Q_UNUSED(directory);
        Q_UNUSED(at);
    }
    virtual void cancelPreparedOpen() { }

    // A failure text of shellExecute() (English, as standard error has it) in the user's
    // language, for the desktop to show.
    virtual QString shownFailure(const QString& failure) const { return failure; }

    // Shows a notification through the desktop's notification service and returns its id,
    // once the service has it (so it outlives the program), or 0 when no service took it.
    virtual quint32 notify(const Notification& notification) = 0;
    // Takes a notification shown by notify() off the desktop; its actions are answered no more.
    virtual void withdrawNotification(quint32 id) = 0;
    // Called once the program has closed its windows: returns when every notification of
    // notify() that waits to be seen (resident) has been answered, running the event loop
    // meanwhile, where only this process can show them, and (where this process opens
    // itself) once the opens under way are done, whose failure would be such a
    // notification. Where the desktop's service keeps them (the default), at once.
    virtual void awaitNotificationsSeen() { }

    // The application's default error report: a modal box captioned with the title, showing
    // the text in the user's language, and one line on standard error, which stays English:
    // the line's text when it differs from what the box shows.
    virtual void reportError(const QString& text, const QString& line = QString()) = 0;

    // A plain message (ShowMessage): a modal box captioned with the application's title,
    // the text and one OK button; returns when the user has closed it.
    virtual void showMessage(const QString& text) = 0;

    // The directory of the program file, ending in '/'.
    virtual QString programDirectory() const = 0;

    // The program directory the Options dialog shows when none is stored: the first
    // drive's root, "c:\" on Windows and the root "/" on Linux.
    virtual QString defaultProgramDirectory() const = 0;

    // A directory as the store keeps it and the user reads it: with the system's own
    // separators ("c:\Users" on Windows; unchanged on Linux).
    virtual QString directoryText(const QString& directory) const = 0;

    // The drives a user would recognise, in the system's order: on Linux "/" and the
    // mounted block devices, without the kernel's pseudo file systems and the system's own
    // mounts under /proc, /sys, /dev, /run; on Windows the drive letters. Called away from
    // the GUI thread: a drive that does not answer must not hold the window.
    virtual QList<Drive> mountedDrives() const = 0;

    // The notification areas (system trays) there now, asked anew at each call: a panel
    // may come up after Solvane or go away.
    virtual SystemTrays systemTrays() const = 0;

    // A tray icon of the platform's own that a StatusNotifierItem host shows, owned by the
    // parent, hidden: for when Qt's icons speak XEmbed (the first hide found an XEmbed
    // tray) and only such a host is there now. None where the platform has no such icon.
    virtual TrayItem* createTrayItem(const QIcon& icon, const QString& toolTip, QMenu* menu, QObject* parent)
    {
        Q_UNUSED(icon);
        Q_UNUSED(toolTip);
        Q_UNUSED(menu);
        Q_UNUSED(parent);
        return nullptr;
    }

    // The entries of a folder the user named (an absolute path), as the file-choosing
    // controls list them. A folder on a file system that has not answered within msecs
    // gives NoAnswer, and the caller is held no longer. The default reads it in place.
    virtual FolderListing listFolder(const QString& directory, int msecs) const;

    // Up to maxBytes of each of the regular files the user named, in order, up to the
    // first that cannot be read (missing, no regular file, unreadable), which ends the
    // list; nothing when their file system has not answered within msecs. The default
    // reads them in place.
    virtual std::optional<QList<FileContents>> readRegularFiles(
        const QStringList& paths, qint64 maxBytes, int msecs) const;
    // The same, reading of each file (paths[i]) its ranges (ranges[i]) only: their bytes one
    // after the other, fewer where a range runs past the file's end.
    virtual std::optional<QList<FileContents>> readFileRanges(
        const QStringList& paths, const QList<QList<FileRange>>& ranges, int msecs) const;

protected:
    // The defaults' reads, in place on the calling thread, however long they take.
    static FolderListing listFolderInPlace(const QString& directory);
    static QList<FileContents> readFileRangesInPlace(
        const QStringList& paths, const QList<QList<FileRange>>& ranges);
};

// The one accessor through which the system reaches its platform.
Platform& platform();

// Replaces the platform (tests); returns the previous one.
std::unique_ptr<Platform> setPlatform(std::unique_ptr<Platform> replacement);

// The real platform of this operating system, made at the first use of platform();
// each of platform/linux/ and platform/windows/ defines it, and the build compiles one.
std::unique_ptr<Platform> makeNativePlatform();

inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;
