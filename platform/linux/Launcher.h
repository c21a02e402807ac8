// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <QString>

// Solvane's launcher: a small process of its own, forked first thing in main, while Solvane
// is small and has one thread and holds none of its files (the instance lock, the store) nor
// the display. It does all the path work of an open in Solvane's place (the PATH search, the
// checks of the file, the working directory, the spawn) and answers what happened, so a
// file system that answers late holds the launcher, never Solvane: the launcher waits for it
// as long as it takes and then opens the program. Solvane's end of the socket is closed at
// every exec and never handed on; the launcher ends when it reads the end of the stream
// (Solvane has ended, whichever way), once what it was asked to open is done.

// Forks the launcher. Called once, by prepareProcess().
void startLauncher();

// Opens the file with the parameter text in the working directory as shellOpen does, through
// the launcher; returns the failure as standard error was told, empty when opened. It waits
// for the answer LauncherAnswerMsecs at most, the event loop of the application's thread
// running meanwhile. Without an answer by then it says on standard error that the program
// starts once its file system answers, and returns empty: a later failure the launcher
// reports itself, on standard error and as a notification. Without a launcher it opens
// with shellOpen in this process, and says so.
QString openThroughLauncher(const QString& file, const QString& parameters, const QString& directory);

// Has the launcher work out the open ahead and do it by itself at the instant at (wall-clock
// milliseconds since the epoch), whatever Solvane's own process does then: the launch costs
// what a spawn costs. An openThroughLauncher() of the same file, parameters and directory in
// the minute from at takes that open (and its answer) instead of asking for a second; one
// of anything else, or cancelPreparedOpen(), drops it first. Nothing is said when there is
// no launcher: openThroughLauncher() says it.
void prepareThroughLauncher(
    const QString& file, const QString& parameters, const QString& directory, qint64 at);
void cancelPreparedOpen();

inline constexpr int LauncherAnswerMsecs = 1000;
