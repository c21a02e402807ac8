// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <QString>
#include <QStringView>

// Lines on standard error often carry a value of the user's own (a stored path, a start
// hour), which may hold a NUL, a line break or a terminal's escape sequence. Each control
// character (C0, DEL, C1) is written as an escape: \n, \r and \t as such, the others as
// \xHH. So one report stays one line, nothing cuts it short, and it shows what the value
// holds.
QString quotedControlCharacters(QStringView text);

// Writes the text and a line end to standard error in one piece, control characters
// quoted, and flushes it. A closed standard error loses the line and nothing else.
void writeErrorLine(const QString& text);
