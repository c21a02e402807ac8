// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <QString>

// The file system as the system's texts show it: its directory default and separators.
// One implementation per operating system (platform/linux/, platform/windows/).

// The program directory the Options dialog shows when none is stored: the first
// drive's root, "c:\" on Windows and the root "/" on Linux.
QString defaultProgramDirectory();

// A directory as the store keeps it and the user reads it: with the system's own
// separators ("c:\Users" on Windows; unchanged on Linux).
QString directoryText(const QString& directory);
