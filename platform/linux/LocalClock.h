// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <QTime>

// The local time of day from the system clock, converted with the time zone as last
// loaded. Qt's local-time conversions reload the zone (a stat of /etc/localtime) at every
// call; the clock converts with the loaded zone, which carries its own daylight-saving
// rules, and reloads it only when the zone or the clock is changed (TimeZoneWatch).
QTime localTimeOfDay();

// Loads the time zone again from TZ or /etc/localtime.
void reloadTimeZone();
