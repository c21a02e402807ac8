// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include "platform/Platform.h"

#include <QString>

// What the desktop is told when the launch opened nothing: nobody reads standard error
// of a program started from the menu or at login.

// The notification of a failed launch, "Solvane could not start the program" in the user's
// language: the program line as it was handed to the shell
// (an empty parameter string left out) and the reason, as standard error was told.
Notification launchFailureNotification(
    const QString& file, const QString& parameters, const QString& failure);
