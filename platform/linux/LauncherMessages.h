// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <optional>
#include <QByteArray>
#include <QByteArrayList>
#include <QString>

// What Solvane and its launcher say to each other over their socket, one message at a
// time, each framed by its length. Texts travel as the QStrings they are (a NUL, a lone
// surrogate and the difference between an empty and a null text included), the
// environment as the bytes it is.
//
// Solvane -> launcher: a Request; then, for each answer that names a failure, Taken once
// it has read it (it reports the failure itself), or, for a request it stopped waiting
// for, Abandoned (the launcher reports a failure of it itself).
// A Prepare names an open ahead of its minute: the launcher works out the path then and
// opens it by itself at the instant `at`, or at once when a Request with the Prepare's
// number comes first. Its Answer carries that number and comes once, however it was
// opened. A Cancel before then drops it; a Cancel after it is an Abandoned.
// Launcher -> Solvane: one Answer per request, in the order of the requests.
struct LauncherMessage {
    enum class Kind : quint8 { Request = 1, Answer = 2, Taken = 3, Abandoned = 4, Prepare = 5, Cancel = 6 };

    Kind kind = Kind::Request;
    // The request's number; an answer and a receipt carry the number of their request.
    quint32 id = 0;

    // Request: what to open, and the environment the opened program gets.
    QString file;
    QString parameters;
    QString directory;
    QByteArrayList environment;
    // The summary of the notification the launcher shows for a failure that Solvane did not
    // wait for, in the user's language.
    QString failureSummary;
    // Prepare: when to open, in milliseconds since the epoch of the wall clock.
    qint64 at = 0;

    // Answer: why nothing could be opened, as standard error was told; empty when opened.
    QString failure;

    friend bool operator==(const LauncherMessage&, const LauncherMessage&) = default;
};

// The message with its frame, ready to be written.
QByteArray encodeLauncherMessage(const LauncherMessage& message);

// Takes the first whole message off the front of the bytes received so far; nothing while
// it has not all come. A frame that holds no message of this kind (a length beyond any
// message, an unknown kind, fields that do not fill it exactly) sets *broken: the stream
// can no longer be read.
std::optional<LauncherMessage> takeLauncherMessage(QByteArray* received, bool* broken);

// The largest message read: an environment and three paths are far below it.
inline constexpr quint32 LauncherMessageMaxBytes = 64 * 1024 * 1024;
