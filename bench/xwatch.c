// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

/* Watches X windows from outside the programs that own them.
 *   xwatch damage SECONDS WINDOW...   prints "WINDOW EPOCH_NS WIDTHxHEIGHT" for every damage
 *                                     of a window
 *   xwatch map PROGRAM [ARG...]       starts the program and prints the milliseconds from
 *                                     its start to the first top-level window mapped */
#define _GNU_SOURCE
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <X11/extensions/Xdamage.h>
#include <X11/Xlib.h>

static long long now_ns(clockid_t clock)
{
    struct timespec t;
    clock_gettime(clock, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static int damage(Display* display, int seconds, int count, char** ids)
{
    int event_base, error_base;
    if (!XDamageQueryExtension(display, &event_base, &error_base)) {
        fprintf(stderr, "xwatch: no DAMAGE extension\n");
        return 1;
    }
    for (int i = 0; i < count; ++i)
        XDamageCreate(display, (Window)strtoul(ids[i], NULL, 0), XDamageReportBoundingBox);
    XSync(display, False);
    const long long end = now_ns(CLOCK_MONOTONIC) + (long long)seconds * 1000000000LL;
    struct pollfd fd = { ConnectionNumber(display), POLLIN, 0 };
    while (now_ns(CLOCK_MONOTONIC) < end) {
        if (!XPending(display)) {
            poll(&fd, 1, 200);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        const long long stamp = now_ns(CLOCK_REALTIME);
        if (event.type == event_base + XDamageNotify) {
            const XDamageNotifyEvent* notify = (const XDamageNotifyEvent*)&event;
            XDamageSubtract(display, notify->damage, None, None);
            printf("0x%lx %lld %dx%d\n", notify->drawable, stamp, notify->area.width, notify->area.height);
            fflush(stdout);
        }
    }
    return 0;
}

static int map(Display* display, char** argv)
{
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    const long long start = now_ns(CLOCK_MONOTONIC);
    const pid_t pid = fork();
    if (pid == 0) {
        close(ConnectionNumber(display));
        /* Not our standard output: the caller reads it to its end. */
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        execvp(argv[0], argv);
        _exit(127);
    }
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(display)) {
            printf("%.2f\n", (now_ns(CLOCK_MONOTONIC) - start) / 1e6);
            fflush(stdout);
            printf("%d\n", pid);
            return 0;
        }
    }
}

int main(int argc, char** argv)
{
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "xwatch: cannot open the display\n");
        return 1;
    }
    if (argc >= 4 && strcmp(argv[1], "damage") == 0)
        return damage(display, atoi(argv[2]), argc - 3, argv + 3);
    if (argc >= 3 && strcmp(argv[1], "map") == 0)
        return map(display, argv + 2);
    fprintf(stderr, "usage: xwatch damage SECONDS WINDOW... | xwatch map PROGRAM [ARG...]\n");
    return 2;
}
