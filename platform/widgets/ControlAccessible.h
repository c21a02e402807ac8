// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

// Installs the accessible interfaces of the picture and label controls: assistive
// technology then reads each by its accessible name, a label's caption as its
// description, and offers the press action of a control that acts on a click. Call once,
// after the application object exists.
void installControlAccessibility();

#include <QAccessible>

// The accessible interface of a window of our own, for the factory of its layer: of the
// role given (Qt reads a window that is a plain widget as a filler). Its pictures that
// neither act nor have a name are decoration and left out; while the window is hidden it
// has no children, so a closed window reports nothing as showing (Qt's list and tree
// items would go on saying they show).
QAccessibleInterface* windowAccessible(QObject* window, QAccessible::Role role);
