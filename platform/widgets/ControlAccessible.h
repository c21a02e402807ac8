// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

// Installs the accessible interfaces of the picture and label controls: assistive
// technology then reads each by its accessible name, a label's caption as its
// description, and offers the press action of a control that acts on a click. Call once,
// after the application object exists.
void installControlAccessibility();
