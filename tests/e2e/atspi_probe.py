#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers
# Reads Solvane's windows as a screen reader does, through AT-SPI on the session bus.
#   atspi_probe.py controls       every named object: role, a tab, name, a tab, description
#   atspi_probe.py focused        the name of the object that has the focus, or nothing
#   atspi_probe.py press NAME     runs the press action of the object named NAME
#   atspi_probe.py act ROLE NAME ACTION   runs the action of the object of that role and name
#   atspi_probe.py objects        every object below each window: the window's name, its
#                                 role, the object's role, name, actions (comma-separated)
#                                 and "showing" when it reports so; tab-separated. A
#                                 list's items (folder and file names) are left out.
#   atspi_probe.py watch NAME LIST ENTRIES SECONDS
#                                 prints "ready", then every 200 ms the time since, the
#                                 caption (description) of the field NAME and the number
#                                 of entries of the list named LIST (-1 while there is
#                                 none), tabs between; until a second after the list has
#                                 ENTRIES entries, at most SECONDS. Lists are not walked
#                                 into: one may hold 100 000 entries.
# Exits 1 when Solvane is not on the accessibility bus (yet).
import sys
import time

import pyatspi


ITEMS = (pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TREE_ITEM)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name.lower() == "solvane":
            return app
    return None


def walk(obj, depth=0, leaves=()):
    if obj is None or depth > 40:
        return
    yield obj
    if obj.getRole() in leaves:
        return
    for i in range(obj.childCount):
        yield from walk(obj.getChildAtIndex(i), depth + 1, leaves)


LISTS = (pyatspi.ROLE_LIST, pyatspi.ROLE_LIST_BOX, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE)


def walk_controls(obj, depth=0):
    if obj is None or depth > 40:
        return
    yield obj
    if obj.getRole() in LISTS:
        return
    for i in range(obj.childCount):
        yield from walk_controls(obj.getChildAtIndex(i), depth + 1)


def named(app, name, wanted):
    for obj in walk_controls(app):
        if obj.name == name and wanted(obj):
            return obj
    return None


def watch(app, name, list_name, entries, seconds):
    field = named(app, name, lambda obj: obj.description != "")
    if field is None:
        return 1
    print("ready", flush=True)
    start = time.monotonic()
    sample = 0
    listed = None
    full = None
    while time.monotonic() - start < seconds and (full is None or time.monotonic() - full < 1.0):
        caption = field.description
        if listed is None:
            listed = named(app, list_name, lambda obj: obj.getRole() in LISTS)
        count = listed.childCount if listed is not None else -1
        if full is None and count >= entries:
            full = time.monotonic()
        print(f"{time.monotonic() - start:.3f}\t{caption}\t{count}", flush=True)
        sample += 1
        time.sleep(max(0.0, start + sample * 0.2 - time.monotonic()))
    return 0


def main():
    app = application()
    if app is None:
        return 1
    command = sys.argv[1]
    if command == "controls":
        for obj in walk(app):
            if obj.name:
                print(f"{obj.getRoleName()}\t{obj.name}\t{obj.description}")
    elif command == "focused":
        # Items of a list or tree keep their focused state while the view has none: the
        # control with the focus is the first focused object that is no item.
        for obj in walk(app):
            if obj.getState().contains(pyatspi.STATE_FOCUSED) and obj.getRole() not in ITEMS:
                print(f"{obj.getRoleName()}\t{obj.name}")
                break
    elif command == "objects":
        for i in range(app.childCount):
            window = app.getChildAtIndex(i)
            if window is None:
                continue
            for obj in walk(window, leaves=(pyatspi.ROLE_LIST,)):
                try:
                    action = obj.queryAction()
                    actions = ",".join(action.getName(k) for k in range(action.nActions))
                except Exception:  # no action interface
                    actions = ""
                showing = "showing" if obj.getState().contains(pyatspi.STATE_SHOWING) else ""
                print(f"{window.name}\t{window.getRoleName()}\t{obj.getRoleName()}\t{obj.name}\t{actions}\t{showing}")
    elif command == "act":
        role, name, wanted = sys.argv[2:5]
        for obj in walk(app):
            if obj.getRoleName() == role and obj.name == name:
                action = obj.queryAction()
                for i in range(action.nActions):
                    if action.getName(i) == wanted:
                        action.doAction(i)
                        return 0
        return 1
    elif command == "press":
        for obj in walk(app):
            if obj.name == sys.argv[2]:
                action = obj.queryAction()
                for i in range(action.nActions):
                    if action.getName(i) == "Press":
                        action.doAction(i)
                        return 0
        return 1
    elif command == "watch":
        return watch(app, sys.argv[2], sys.argv[3], int(sys.argv[4]), float(sys.argv[5]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
