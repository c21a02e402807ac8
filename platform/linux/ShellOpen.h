// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <memory>
#include <QByteArrayList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The shell layer in place of ShellExecuteA: opens a file, program or address.
// Programs are started directly with an argument vector, never through a shell.

// Splits a parameter text into arguments by the Windows command-line rules
// (as the Microsoft C runtime splits a command line).
QStringList splitCommandLine(QStringView parameters);

// True when the text begins with a URL scheme: a letter, then letters, digits,
// '+', '-' or '.', at least two characters in all, then ':'.
bool hasUrlScheme(QStringView text);

// Opens the file with the parameter text in the working directory. An executable is
// started detached; a URL, document or directory goes to the desktop's default
// handler. Returns false and writes one line to standard error when nothing could
// be opened; failure then receives that line's text after the program's name. A file
// system that is slow to answer is waited for as long as it takes: Solvane calls this in
// its launcher (Launcher.h), and in its own process only where it has no launcher.
bool shellOpen(
    const QString& file, const QString& parameters, const QString& directory, QString* failure = nullptr);

// An open worked out ahead of the instant it is done: made, it has done the path work of
// shellOpen (the checks of the working directory and the file, the PATH search, the
// argument vector and the environment, which is this process's own at that point); run()
// then starts the program with one spawn, or tells what was found wrong as shellOpen does.
// Nothing is said before run(). Run once.
class PreparedOpen {
public:
    PreparedOpen(const QString& file, const QString& parameters, const QString& directory);
    ~PreparedOpen();
    PreparedOpen(const PreparedOpen&) = delete;
    PreparedOpen& operator=(const PreparedOpen&) = delete;

    // Opens it as shellOpen does.
    bool run(QString* failure = nullptr);

private:
    struct Start;
    void startWithDesktop(const QString& target, const QString& directory);

    QString m_file;
    // Why nothing can be opened, when nothing is to be started.
    QString m_reason;
    std::unique_ptr<Start> m_start;
};

// Writes one line to standard error that the file could not be opened, and why; returns
// that line's text after the program's name ("cannot open "file": reason").
QString reportOpenFailure(const QString& file, const QString& reason);

// A failure's text as shellOpen() gives it (English, as on standard error) in the user's
// language, for what the desktop shows; a text it does not know stays as it is.
QString shownOpenFailure(const QString& failure);

// The reason of a request that the launcher did not answer because it ended.
QString launcherEndedReason();

// The environment a program started now gets: this process's own, without Solvane's own
// "no session bus" address.
QByteArrayList launchEnvironment();
