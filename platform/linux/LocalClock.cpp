// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/linux/LocalClock.h"

#include <ctime>

QTime localTimeOfDay()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    // glibc's localtime_r loads the zone the first time and then keeps it; only
    // localtime() and tzset() look at the zone file again.
    tm local {};
    localtime_r(&now.tv_sec, &local);
    // A leap second (60) shows as 59, as QTime cannot hold it.
    return QTime(local.tm_hour, local.tm_min, qMin(local.tm_sec, 59), int(now.tv_nsec / 1000000));
}

void reloadTimeZone()
{
    tzset();
}
