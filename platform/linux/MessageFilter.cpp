// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/linux/MessageFilter.h"

namespace {

QtMessageHandler previousHandler = nullptr;

void filterMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (isDroppedMessage(type, message))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}

}

bool isDroppedMessage(QtMsgType type, const QString& message)
{
    // Only the notice itself: a runtime directory with wrong owner or permissions is
    // reported by Qt in other words, and stays visible.
    return type == QtWarningMsg
        && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"));
}

void installMessageFilter()
{
    previousHandler = qInstallMessageHandler(filterMessage);
}
