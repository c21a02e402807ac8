// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/linux/LinuxPlatform.h"

#include "platform/linux/ForcedEnd.h"
#include "platform/linux/Launcher.h"
#include "platform/linux/MessageFilter.h"
#include "platform/linux/SessionBus.h"

#include <csignal>
#include <cstdio>
#include <QtGlobal>

namespace {

// Without a display Solvane still does its job on Qt's offscreen platform. Under
// Wayland it prefers XWayland, which lets it place its window where it was stored;
// with a Wayland display only, it runs on Wayland natively. Returns true when it
// chose the platform itself.
bool choosePlatform()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return false;
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (x11) {
        if (!wayland)
            return false;
        qputenv("QT_QPA_PLATFORM", "xcb");
        return true;
    }
    if (wayland) {
        qputenv("QT_QPA_PLATFORM", "wayland");
        return true;
    }
    std::fprintf(stderr, "solvane: no display; running on the offscreen platform\n");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}

// The clock repaints one small field a second. A plain image upload costs less there than
// a shared-memory one, whose completion event wakes Qt's X event thread and then the
// main thread at every tick. True when the choice is Solvane's own.
bool preferPlainImageUpload()
{
    if (qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        return false;
    qputenv("QT_XCB_NO_MITSHM", "1");
    return true;
}

}

void LinuxPlatform::prepareProcess()
{
    std::signal(SIGPIPE, SIG_IGN);
    // While the process is small and has one thread, and before it holds its files or the
    // display: the launcher gets none of them.
    startLauncher();
    prepareForcedEnd();
}

QByteArrayList LinuxPlatform::prepareDisplay()
{
    installMessageFilter();
    preventSessionBusAutolaunch();
    QByteArrayList chosen;
    if (choosePlatform())
        chosen << QByteArrayLiteral("QT_QPA_PLATFORM");
    if (preferPlainImageUpload())
        chosen << QByteArrayLiteral("QT_XCB_NO_MITSHM");
    return chosen;
}
