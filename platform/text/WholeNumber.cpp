// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/text/WholeNumber.h"

#include "platform/Errors.h"

namespace {

// Reads 32-bit integers from decimal or hexadecimal text. The digit loops accumulate in 64 bits
// and check the limit after each digit, so even very long input is rejected before the accumulator
// can overflow. parseWholeNumber() reports failure as an empty optional, which strToInt() turns
// into a ConvertError.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

}

std::optional<qint32> parseWholeNumber(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    if (i == n)
        return std::nullopt;

    // Hexadecimal: "$", "x", "X", "0x" or "0X"; the value is a 32-bit pattern.
    qsizetype hexStart = -1;
    if (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')
        hexStart = i + 1;
    else if (text[i] == u'0' && i + 1 < n && (text[i + 1] == u'x' || text[i + 1] == u'X'))
        hexStart = i + 2;
    if (hexStart >= 0) {
        // A prefix without digits, such as "$" or "0x", is no number.
        if (hexStart == n)
            return std::nullopt;
        quint64 value = 0;
        for (qsizetype j = hexStart; j < n; ++j) {
            const int d = hexDigit(text[j]);
            if (d < 0)
                return std::nullopt;
            value = value * 16 + quint64(d);
            if (value > 0xFFFFFFFFull)
                return std::nullopt;
        }
        // The upper half of the range becomes negative: "$FFFFFFFF" gives -1.
        return qint32(quint32(value));
    }

    bool negative = false;
    if (text[i] == u'+' || text[i] == u'-') {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == n)
        return std::nullopt;
    qint64 value = 0;
    for (; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (u < u'0' || u > u'9')
            return std::nullopt;
        value = value * 10 + (u - u'0');
        // The limit is one above the largest positive value, because the sign is applied only
        // after the loop and "-2147483648" must pass.
        if (value > 2147483648LL)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    // Catches the one value the loop lets through too far: "2147483648" without a minus sign.
    if (value > 2147483647LL)
        return std::nullopt;
    return qint32(value);
}

QString invalidIntegerMessage(const QString& text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

qint32 strToInt(const QString& text)
{
    if (const auto value = parseWholeNumber(text))
        return *value;
    throw ConvertError(invalidIntegerMessage(text));
}
