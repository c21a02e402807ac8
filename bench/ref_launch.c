// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

/* The limit of a launch at the minute: sleep to an absolute time on the wall clock,
 * then fork and exec the payload.
 *   ref_launch EPOCH_SECOND PROGRAM [ARG...] */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: ref_launch EPOCH_SECOND PROGRAM [ARG...]\n");
        return 2;
    }
    const struct timespec at = { atoll(argv[1]), 0 };
    while (clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &at, NULL) != 0) { }
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    return pid > 0 && waitpid(pid, NULL, 0) == pid ? 0 : 1;
}
