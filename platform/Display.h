// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <QByteArrayList>

// Prepares the process before anything else: on Linux a closed standard error
// (`solvane 2>&1 | head`) must not end Solvane at its next line, so SIGPIPE is ignored (the
// launched program gets the default back); the launcher is forked while the process is
// small, and the forced end after a launch is made ready.
void prepareProcess();

// Prepares the display before the application object exists: the choice of Qt's
// platform plugin and its options where the desktop needs one, the filter of Qt's
// notices that tell the user nothing, and (Linux) no session bus started for Solvane.
// Returns the environment variables it set itself; the caller unsets them once the
// application runs, so a launched program makes its own choice.
QByteArrayList prepareDisplay();
