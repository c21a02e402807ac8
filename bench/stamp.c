// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

/* The payload of the launch bench: its first act is reading the wall clock, which it then
 * appends as "SECONDS.NANOSECONDS" to the file named by its argument. Built static, so
 * nothing runs before main but the C library's own start.
 *   stamp FILE */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    if (argc != 2) {
        fprintf(stderr, "usage: stamp FILE\n");
        return 2;
    }
    char line[48];
    const int length = snprintf(line, sizeof line, "%lld.%09ld\n", (long long)now.tv_sec, now.tv_nsec);
    const int fd = open(argv[1], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        perror(argv[1]);
        return 1;
    }
    // One write of the whole line, so stamps from several launches never interleave.
    const int ok = write(fd, line, (size_t)length) == length;
    return close(fd) == 0 && ok ? 0 : 1;
}
