// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include "ManualSecondTicker.h"
#include "ManualWallClockAlarm.h"
#include "platform/Platform.h"
#include "platform/TrayItem.h"

#include <functional>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QStringList>

// The platform's own tray icon, as the tests' desktop shows it: shown or not.
class RecordingTrayItem : public TrayItem {
public:
    using TrayItem::TrayItem;
    void show() override { m_visible = true; }
    void hide() override { m_visible = false; }
    bool isVisible() const override { return m_visible; }

private:
    bool m_visible = false;
};

// The platform double of the tests: an injected clock and a ticker that ticks when told
// to (or with the clock, once it runs), and recorders in place of the shell, the error
// report and the message box, so that no test starts a program or waits on a box.
class RecordingPlatform : public Platform {
public:
    struct Launch {
        QString file;
        QString parameters;
        QString directory;
        int showCommand = 0;
        // Whether the launch came from the GUI thread (the tick) or another (the launch watch).
        bool fromGuiThread = true;
    };

    QDateTime currentDateTime() const override;
    SecondTicker* createSecondTicker(QObject* parent) override;
    // An alarm on the injected clock that calls when the test says so, through
    // alarm->fireIfDue() and alarm->changeClock().
    std::unique_ptr<WallClockAlarm> createWallClockAlarm(
        std::function<void(WallClockAlarm::Wake)> onWake) override;
    // Records the deadline; the process is not ended.
    void endProcessAfter(int msecs) override { endDeadlines.append(msecs); }
    // Records the launch and answers launchFailure.
    QString shellExecute(
        const QString& file, const QString& parameters, const QString& directory, int showCommand) override;
    // Records the prepared open and its instant; nothing is opened by it (no time passes by
    // itself here): the tick's shellExecute then records the launch.
    void prepareShellExecute(const QString& file, const QString& parameters, const QString& directory,
        const QDateTime& at) override
    {
        prepared.append({ { file, parameters, directory }, at });
    }
    void cancelPreparedOpen() override { ++preparedCancels; }
    // Records the notification and gives it the next id, when notificationService is set;
    // a test answers one of its actions through answer().
    quint32 notify(const Notification& notification) override;
    void withdrawNotification(quint32 id) override;
    // Records the text, runs onReport, then, when reportHoldMsecs is set, holds a nested
    // event loop open that long, as the real box does until OK is pressed. Ending the
    // application ends that loop early, as it ends the box's.
    void reportError(const QString& text, const QString& line = QString()) override;
    // Records the text, runs onMessage, then holds a nested event loop open for
    // messageHoldMsecs when that is set, as the real box does until OK is pressed.
    void showMessage(const QString& text) override;
    // As the real platform gives it.
    QString shownFailure(const QString& failure) const override { return m_native->shownFailure(failure); }
    QString programDirectory() const override { return programDir; }
    // The file system's texts and drives as the real platform gives them.
    QString defaultProgramDirectory() const override { return m_native->defaultProgramDirectory(); }
    QString directoryText(const QString& directory) const override
    {
        return m_native->directoryText(directory);
    }
    QList<Drive> mountedDrives() const override { return m_native->mountedDrives(); }
    SystemTrays systemTrays() const override { return trays; }
    // A RecordingTrayItem, kept in trayItem, while ownTrayItems is set.
    TrayItem* createTrayItem(
        const QIcon& icon, const QString& toolTip, QMenu* menu, QObject* parent) override;
    // NoAnswer for a folder in or under one of silentPaths; other folders are read by the
    // platform of this system, as the real one reads them.
    FolderListing listFolder(const QString& directory, int msecs) const override;
    // Nothing when one of the paths lies in or under one of silentPaths; otherwise read by
    // the platform of this system.
    std::optional<QList<FileContents>> readRegularFiles(
        const QStringList& paths, qint64 maxBytes, int msecs) const override;
    std::optional<QList<FileContents>> readFileRanges(
        const QStringList& paths, const QList<QList<FileRange>>& ranges, int msecs) const override;

    // The user picks an action of the notification with this id, from the event loop as
    // the service's answer comes; false when that notification is gone or has no answer.
    bool answer(quint32 id, const QString& key);

    // From now on the clock runs: it gives `now` plus the real time passed since, and the
    // ticker ticks at each turn of its second.
    void startClock();

    QDateTime now;
    // The ticker made last (the clock window's Timer1).
    QPointer<ManualSecondTicker> ticker;
    // The alarm made last (the clock window's launch watch), while it exists.
    ManualWallClockAlarm* alarm = nullptr;
    QList<int> endDeadlines;
    struct PreparedLaunch {
        Launch launch;
        QDateTime at;
    };
    QList<PreparedLaunch> prepared;
    int preparedCancels = 0;
    // Folders whose file system does not answer.
    QStringList silentPaths;
    // The bytes that the reads of files have given so far, and the most of one file that one read gave.
    mutable qint64 fileBytesRead = 0;
    mutable qint64 largestFileRead = 0;
    QString programDir;
    // The trays of the tests' desktop, at each call; Image2Click shows its icon only where
    // one takes it. The offscreen platform's icons are XEmbed ones.
    SystemTrays trays { true, true };
    bool ownTrayItems = true;
    QPointer<RecordingTrayItem> trayItem;
    QList<Launch> launches;
    // Why the launch "failed", as the shell layer would say; empty for a launch that works.
    QString launchFailure;
    // Whether the desktop has a notification service; without one notify() returns 0.
    bool notificationService = true;
    struct ShownNotification {
        quint32 id = 0;
        Notification notification;
        bool withdrawn = false;
    };
    QList<ShownNotification> notifications;
    QStringList errors;
    // What standard error had of each report: English where the box is translated.
    QStringList errorLines;
    // Runs while an error is "shown", as the application goes on handling messages under a real box.
    std::function<void(const QString&)> onReport;
    int reportHoldMsecs = 0;
    // Reports whose loop is running now, and how long each finished report was held open.
    int openReports = 0;
    QList<qint64> reportHeldMsecs;
    QStringList messages;
    // Runs while a message is "shown": the caller waits until it returns.
    std::function<void(const QString&)> onMessage;
    int messageHoldMsecs = 0;

private:
    static void holdNestedLoop(int msecs);
    bool silent(const QString& path) const;
    std::optional<QList<FileContents>> counted(std::optional<QList<FileContents>> files) const;
    std::function<void(const QString&)> answerOf(quint32 id) const;

    QElapsedTimer m_clockStarted;
    std::unique_ptr<Platform> m_native = makeNativePlatform();
};

// Installs a RecordingPlatform for the lifetime of the object and gives it back.
class ScopedRecordingPlatform {
public:
    ScopedRecordingPlatform();
    ~ScopedRecordingPlatform();
    RecordingPlatform* operator->() const { return m_recorder; }
    RecordingPlatform& operator*() const { return *m_recorder; }

private:
    RecordingPlatform* m_recorder;
    std::unique_ptr<Platform> m_previous;
};
