// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/linux/SessionBus.h"

#include <cstdlib>
#include <QByteArray>
#include <QtGlobal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool ownAddress = false;

// The per-user bus that libdbus looks for before it autolaunches: a socket of this user.
bool userBusPresent()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return false;
    struct stat info { };
    const QByteArray socket = runtime + "/bus";
    return ::stat(socket.constData(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == ::getuid();
}

}

bool preventSessionBusAutolaunch()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || userBusPresent())
        return false;
    qputenv("DBUS_SESSION_BUS_ADDRESS", DisabledSessionBusAddress);
    ownAddress = true;
    return true;
}

bool sessionBusAddressIsOwn()
{
    return ownAddress && qgetenv("DBUS_SESSION_BUS_ADDRESS") == DisabledSessionBusAddress;
}
