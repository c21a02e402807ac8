#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers
# A client of Solvane's instance socket that never sends a request.
#   socket_hog.py idle SOCKET          one connection; prints the seconds until it is closed
#   socket_hog.py hold SOCKET COUNT LOG
#       keeps COUNT connections open, opening a new one for each that is closed, and
#       writes the number closed so far to LOG, until it is ended
import os
import select
import socket
import sys
import time


def connect(path):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.setblocking(False)
    try:
        s.connect(path)
    except (BlockingIOError, ConnectionRefusedError, OSError):
        s.close()
        return None
    return s


def idle(path):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.connect(path)
    start = time.monotonic()
    s.settimeout(10)
    try:
        data = s.recv(16)
    except socket.timeout:
        print("open")
        return 1
    print(f"{time.monotonic() - start:.2f}" if data == b"" else "answered")
    return 0


def hold(path, count, log):
    held = []
    closed = 0
    while True:
        while len(held) < count:
            s = connect(path)
            if s is None:
                break
            held.append(s)
        readable, _, _ = select.select(held, [], [], 0.05)
        for s in readable:
            try:
                data = s.recv(16)
            except OSError:
                data = b""
            if data == b"":
                held.remove(s)
                s.close()
                closed += 1
        with open(log + ".new", "w") as f:
            f.write(f"{closed}\n")
        os.replace(log + ".new", log)


def main():
    if sys.argv[1] == "idle":
        return idle(sys.argv[2])
    return hold(sys.argv[2], int(sys.argv[3]), sys.argv[4])


if __name__ == "__main__":
    sys.exit(main())
