// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include "platform/Platform.h"

// What the real platform of every system does alike, through Qt: the system clock, the
// message boxes for the error report and the plain message, the program's directory.
// LinuxPlatform and WindowsPlatform build on it.
class NativePlatform : public Platform {
public:
    QDateTime currentDateTime() const override;
    void reportError(const QString& text, const QString& line = QString()) override;
    void showMessage(const QString& text) override;
    QString programDirectory() const override;
};
