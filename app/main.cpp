// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "app/CommandLine.h"
#include "app/Unit1.h"
#include "options/Unit4.h"
#include "platform/Application.h"
#include "platform/linux/MessageFilter.h"
#include "platform/linux/SessionBus.h"
#include "platform/linux/SingleInstance.h"
#include "settings/Settings.h"

#include <csignal>
#include <cstdio>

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

int main(int argc, char** argv)
{
    // A closed standard error (`solvane 2>&1 | head`) must not end Solvane at its next line;
    // the launched program gets the default back.
    std::signal(SIGPIPE, SIG_IGN);
    if (answerCommandLine(argc, argv))
        return 0;
    installMessageFilter();
    preventSessionBusAutolaunch();
    const bool platformChosen = choosePlatform();
    const bool uploadChosen = preferPlainImageUpload();
    Application app(argc, argv);
    // These choices are Solvane's own: the program it launches makes its own.
    if (platformChosen)
        qunsetenv("QT_QPA_PLATFORM");
    if (uploadChosen)
        qunsetenv("QT_XCB_NO_MITSHM");
    // One clock per store: a second start on it shows the running one's window and ends.
    SingleInstance instance(TRegIniFile(SettingsTable::StoreName).fileName());
    const SingleInstance::Claim claim = instance.claim();
    if (claim == SingleInstance::Claim::HandedOver)
        return 0;
    if (claim == SingleInstance::Claim::NoAnswer)
        return 1;
    TForm1 form1;
    // Also from the tray; a request before this point is met by the first show below.
    QObject::connect(&instance, &SingleInstance::showRequested, &form1, [&form1] {
        runReported([&form1] {
            form1.setWindowState(form1.windowState() & ~Qt::WindowMinimized);
            form1.Maximize1Click();
        });
    });
    // A close during the creation has already ended the application: the message loop
    // that was running then (an error box's) is gone, so none is started.
    if (form1.isClosed())
        return 0;
    // The Options dialog, hidden until the start time or the program line is clicked; it is
    // handed what its close writes. Destroyed before form1, without its close handler.
    TForm4 form4(form1.optionsTargets());
    if (form1.isClosed())
        return 0;
    form1.show();
    return app.exec();
}
