// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/text/ErrorLine.h"

#include <cstdio>

// Turns text into one printable line and sends it to standard error, the quoting done before the
// conversion to the local encoding.
QString quotedControlCharacters(QStringView text)
{
    QString quoted;
    quoted.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u != 0x7f && (u < 0x80 || u > 0x9f)) {
            quoted += c;
            continue;
        }
        switch (u) {
        case u'\n':
            quoted += QLatin1String("\\n");
            break;
        case u'\r':
            quoted += QLatin1String("\\r");
            break;
        case u'\t':
            quoted += QLatin1String("\\t");
            break;
        default:
            // Only values up to 0x9f get here, so two zero-padded digits suffice: NUL gives \x00,
            // escape gives \x1b.
            quoted += QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'));
        }
    }
    return quoted;
}

void writeErrorLine(const QString& text)
{
    // The line end is added after quoting, which would otherwise turn it into a visible \n.
    const QByteArray line = (quotedControlCharacters(text) + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}
