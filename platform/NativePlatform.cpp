// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/NativePlatform.h"

#include "platform/MessageBoxes.h"

#include <QCoreApplication>

QDateTime NativePlatform::currentDateTime() const
{
    return QDateTime::currentDateTime();
}

void NativePlatform::reportError(const QString& text, const QString& line)
{
    // With an empty line, showErrorBox() writes the text itself to standard error.
    showErrorBox(text, line);
}

void NativePlatform::showMessage(const QString& text)
{
    showMessageBox(text);
}

QString NativePlatform::programDirectory() const
{
    // applicationDirPath() needs the application object and gives no closing slash, which Platform
    // promises its callers.
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}
