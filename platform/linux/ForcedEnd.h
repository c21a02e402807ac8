// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

// The end of the process after a launch, by force when it does not come by itself (a
// display that stopped answering holds the GUI thread in a flush). The handler of SIGALRM,
// installed at start-up, ends the process with status 0; the launch arms the alarm, which
// costs one system call and no thread.

// Installs the handler. Called once, by prepareProcess().
void prepareForcedEnd();

// Ends the process with status 0 after msecs unless it has ended by then. A second call
// changes nothing: it comes from the same end.
void endProcessAfterMsecs(int msecs);
