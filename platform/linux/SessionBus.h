// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

// With no session bus address in the environment and no bus at $XDG_RUNTIME_DIR/bus,
// libdbus starts a bus of its own for an X11 client ("autolaunch:", dbus-launch): Qt's
// tray and accessibility ask the session bus at start-up, and the daemon so started
// outlives Solvane. Where there is no bus, this points Solvane's own lookups at an address
// that fails at once ("disabled:", a transport libdbus does not know), so nothing is
// started; Qt then uses the XEmbed tray. Call before the application object exists.
// Returns true when it set the address.
bool preventSessionBusAutolaunch();

// Whether the session bus address in the environment is the one set above: the programs
// Solvane starts do not get it.
bool sessionBusAddressIsOwn();

// The value set above.
inline constexpr const char* DisabledSessionBusAddress = "disabled:";
