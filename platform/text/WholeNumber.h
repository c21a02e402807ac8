// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <optional>
#include <QString>
#include <QStringView>

// The whole-number text: optional leading spaces, then either an optional sign and
// decimal digits in the signed 32-bit range, or "$", "x", "X", "0x" or "0X" and at
// least one hexadecimal digit (a 32-bit pattern, no sign); nothing after the digits.
std::optional<qint32> parseWholeNumber(QStringView text);

// As parseWholeNumber, but raises ConvertError "'<text>' is not a valid integer value".
qint32 strToInt(const QString& text);

// The message of the conversion error for a text.
QString invalidIntegerMessage(const QString& text);
