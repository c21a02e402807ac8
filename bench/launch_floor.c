// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

/* The floor of a launch at the minute: sleep to an absolute time on the wall clock, then
 * posix_spawn the program, and wait for it.
 *   launch_floor EPOCH_SECOND PROGRAM [ARG...] */
#define _GNU_SOURCE
#include <errno.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: launch_floor EPOCH_SECOND PROGRAM [ARG...]\n");
        return 2;
    }
    const struct timespec at = { atoll(argv[1]), 0 };
    int error;
    while ((error = clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &at, NULL)) == EINTR) { }
    if (error != 0) {
        fprintf(stderr, "launch_floor: clock_nanosleep: %s\n", strerror(error));
        return 1;
    }
    pid_t pid;
    error = posix_spawn(&pid, argv[2], NULL, NULL, argv + 2, environ);
    if (error != 0) {
        fprintf(stderr, "launch_floor: %s: %s\n", argv[2], strerror(error));
        return 1;
    }
    int status;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
