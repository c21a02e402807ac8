// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <QString>
#include <QStringList>

// What the command line asks of the program. Solvane takes no arguments of its own
// beyond the usual --help and --version; anything else is ignored.
enum class CommandLineRequest { Run, Help, Version };

// Reads the arguments, program name first.
CommandLineRequest commandLineRequest(const QStringList& arguments);

QString helpText();
QString versionText();

// Prints the help or version text to standard output and returns true when the command
// line asks for one; the program then ends without opening a display.
bool answerCommandLine(int argc, char** argv);
