#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

"""Exits 0 when another client holds the keyboard of the X display $DISPLAY grabbed, 1
when not, 2 when the display cannot be opened. Openbox grabs the keyboard while it
moves a window (Escape ends the move), and nothing else on the test display does."""
import ctypes
import sys

x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
x.XUngrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]

display = x.XOpenDisplay(None)
if not display:
    sys.exit(2)
GRAB_MODE_ASYNC, CURRENT_TIME, GRAB_SUCCESS, ALREADY_GRABBED = 1, 0, 0, 1
status = x.XGrabKeyboard(display, x.XDefaultRootWindow(display), 0, GRAB_MODE_ASYNC, GRAB_MODE_ASYNC, CURRENT_TIME)
if status == GRAB_SUCCESS:
    x.XUngrabKeyboard(display, CURRENT_TIME)
x.XCloseDisplay(display)
sys.exit(0 if status == ALREADY_GRABBED else 1)
