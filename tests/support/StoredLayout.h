// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <QList>
#include <QRect>
#include <QString>

// A control of a Qt Designer form as its .ui file stores it.
struct StoredControl {
    QString name;
    // The enclosing widget of the file; empty for the form itself.
    QString parent;
    QRect geometry;
};

// The controls of the form in resources/<file> (found through SOLVANE_SOURCE_DIR) that
// have a stored geometry, in the file's order, the form itself first. Empty when the file
// cannot be read or parsed.
QList<StoredControl> storedLayout(const QString& file);
