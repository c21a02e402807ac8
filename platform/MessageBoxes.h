// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <QString>

// The default error report of every desktop platform: one line on standard error, then,
// where there is a widget application, a modal box captioned with the application's
// title, an error icon, the text and one OK button; it returns when the box is closed.
// The line is the text unless another (the English one of a translated text) is given.
void showErrorBox(const QString& text, const QString& line = QString());

// The plain message: a box with the text and one OK button, or one line on standard
// error without a widget application.
void showMessageBox(const QString& text);
