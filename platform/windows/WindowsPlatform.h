// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include "platform/NativePlatform.h"

#include <atomic>
#include <QPointer>
#include <QWidget>

class TrayBalloons;

// The platform on the Windows desktop: a waitable-timer ticker and the launch watch's
// alarm, the shell's open (ShellExecuteW) away from its caller, the end after the launch,
// notifications as balloons of the notification area (TrayBalloons), the instance's named
// mutex. The process and Qt's display need no preparing there: Qt's windows plugin is the
// one display. The file system's texts, drives and reads are in WindowsFileSystem.cpp.
class WindowsPlatform : public NativePlatform {
public:
    std::unique_ptr<SingleInstance> createSingleInstance(const QString& store) override;
    void setMainWindow(QWidget* window) override;
    SecondTicker* createSecondTicker(QObject* parent) override;
    std::unique_ptr<WallClockAlarm> createWallClockAlarm(
        std::function<void(WallClockAlarm::Wake)> onWake) override;
    // Not while an open is under way or the program, having closed its windows, waits
    // for its notifications to be seen: the process then ends once they are done.
    void endProcessAfter(int msecs) override;
    // On a thread of its own, waited for ShellAnswerMsecs: a share that does not answer
    // holds that thread only; the program is opened once it answers, and the process
    // does not end before.
    QString shellExecute(
        const QString& file, const QString& parameters, const QString& directory, int showCommand) override;
    quint32 notify(const Notification& notification) override;
    void withdrawNotification(quint32 id) override;
    void awaitNotificationsSeen() override;
    QString defaultProgramDirectory() const override;
    QString directoryText(const QString& directory) const override;
    QList<Drive> mountedDrives() const override;
    SystemTrays systemTrays() const override;
    // On a thread of their own, waited for msecs; while a read of a share or drive has not
    // answered, the next of that one is not tried.
    FolderListing listFolder(const QString& directory, int msecs) const override;
    std::optional<QList<FileContents>> readRegularFiles(
        const QStringList& paths, qint64 maxBytes, int msecs) const override;
    std::optional<QList<FileContents>> readFileRanges(
        const QStringList& paths, const QList<QList<FileRange>>& ranges, int msecs) const override;

    // How long shellExecute() waits for the shell's answer.
    static constexpr int ShellAnswerMsecs = 1000;

    // The balloons shown so far (tests); made at the first use, on the GUI thread.
    TrayBalloons* balloons();

private:
    // The owner of the shell's windows (its error boxes).
    QPointer<QWidget> m_mainWindow;
    std::atomic<quint32> m_lastNotification { 0 };
    // Owned by the application object, so that the icons go before Qt's platform does.
    QPointer<TrayBalloons> m_balloons;
};

// The system's text for a Windows error code, in the user's language, without the line end;
// empty for a code the system has no text for.
QString systemErrorText(unsigned long code);

// Why ShellExecuteW opened nothing, from its result (32 or less): the number and the
// system's words for it, "error 2: The system cannot find the file specified.".
QString shellFailureText(qint64 result);
