// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <QString>
#include <QtGlobal>

// Qt's messages that tell the user nothing they can act on. Qt prints a notice when
// XDG_RUNTIME_DIR is unset (a session without logind: su, ssh, a container) and then
// uses a private directory of its own, which is all Solvane needs.
bool isDroppedMessage(QtMsgType type, const QString& message);

// Installs a message handler that drops those messages and hands every other one to
// the handler that was in place. Call before the application object is created: the
// notice comes while it starts.
void installMessageFilter();
