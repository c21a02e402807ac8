// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/Display.h"

// A Windows program has no SIGPIPE to guard against.
void prepareProcess() { }

// Qt's windows platform plugin is the one display there is: nothing to choose.
QByteArrayList prepareDisplay()
{
    return {};
}
