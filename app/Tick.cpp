// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "app/Tick.h"

QString quotedParameters(const QString& params)
{
    return QLatin1Char('"') + params + QLatin1Char('"');
}
