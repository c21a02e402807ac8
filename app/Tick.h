// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <QString>

// The pure logic of the launch; the tick's comparison is the schedule's (settings/Schedule.h).

// The parameter text of the launch: the stored parameters in double quotes, whatever they hold.
QString quotedParameters(const QString& params);
