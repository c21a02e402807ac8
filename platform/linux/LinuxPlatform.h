// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include "platform/NativePlatform.h"

// The platform on a Linux desktop: the local time of day and the second ticker, the shell
// layer of ShellOpen run by the launcher, QSystemTrayIcon's view of the tray, the
// desktop's notification service, the instance lock. The process and display are
// prepared in LinuxDisplay.cpp, the file system's texts and drives in LinuxFileSystem.cpp.
class LinuxPlatform : public NativePlatform {
public:
    void prepareProcess() override;
    QByteArrayList prepareDisplay() override;
    std::unique_ptr<SingleInstance> createSingleInstance(const QString& store) override;
    QTime currentTime() const override;
    SecondTicker* createSecondTicker(QObject* parent) override;
    std::unique_ptr<WallClockAlarm> createWallClockAlarm(
        std::function<void(WallClockAlarm::Wake)> onWake) override;
    void endProcessAfter(int msecs) override;
    QString shellExecute(
        const QString& file, const QString& parameters, const QString& directory, int showCommand) override;
    // The launcher opens it by itself at the instant (Launcher.h).
    void prepareShellExecute(const QString& file, const QString& parameters, const QString& directory,
        const QDateTime& at) override;
    void cancelPreparedOpen() override;
    QString shownFailure(const QString& failure) const override;
    quint32 notify(const Notification& notification) override;
    void withdrawNotification(quint32 id) override;
    QString defaultProgramDirectory() const override;
    QString directoryText(const QString& directory) const override;
    QList<Drive> mountedDrives() const override;
    SystemTrays systemTrays() const override;
    TrayItem* createTrayItem(
        const QIcon& icon, const QString& toolTip, QMenu* menu, QObject* parent) override;
    // In place on mounts that cannot hang, otherwise by a child process (FolderReads).
    FolderListing listFolder(const QString& directory, int msecs) const override;
    std::optional<QList<FileContents>> readRegularFiles(
        const QStringList& paths, qint64 maxBytes, int msecs) const override;
    std::optional<QList<FileContents>> readFileRanges(
        const QStringList& paths, const QList<QList<FileRange>>& ranges, int msecs) const override;
};
