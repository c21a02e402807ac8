// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "app/CommandLine.h"
#include "app/Unit1.h"
#include "options/Unit4.h"
#include "platform/Application.h"
#include "platform/Platform.h"
#include "platform/SingleInstance.h"
#include "settings/Settings.h"

namespace {

// The clock, from the claim of its store to the close of its window.
int runClock(Application& app)
{
    // One clock per store: a second start on it shows the running one's window and ends.
    const std::unique_ptr<SingleInstance> instance
        = platform().createSingleInstance(TRegIniFile(SettingsTable::StoreName).fileName());
    const SingleInstance::Claim claim = instance ? instance->claim() : SingleInstance::Claim::Unguarded;
    if (claim == SingleInstance::Claim::HandedOver)
        return 0;
    if (claim == SingleInstance::Claim::NoAnswer)
        return 1;
    TForm1 form1;
    // Also from the tray; a request before this point is met by the first show below.
    if (instance)
        QObject::connect(instance.get(), &SingleInstance::showRequested, &form1, [&form1] {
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
    // handed what its close writes. Its load runs now, its controls are built at the first
    // show. Destroyed before form1, without its close handler.
    TForm4 form4(form1.optionsTargets());
    if (form1.isClosed())
        return 0;
    form1.show();
    return app.exec();
}

}

int main(int argc, char** argv)
{
    platform().prepareProcess();
    if (answerCommandLine(argc, argv))
        return 0;
    const QByteArrayList chosen = platform().prepareDisplay();
    Application app(argc, argv);
    // These choices are Solvane's own: the program it launches makes its own.
    for (const QByteArray& name : chosen)
        qunsetenv(name.constData());
    const int status = runClock(app);
    // With the clock and its claim on the store gone, what it told the user (a failed
    // launch) stays until it is seen where only this process can show it.
    platform().awaitNotificationsSeen();
    return status;
}
