// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

// The whole-number text against a small reference of its rules: optional leading
// spaces; an optional sign and decimal digits in the signed 32-bit range, or "$", "x",
// "X", "0x", "0X" and hexadecimal digits taken as a 32-bit pattern; nothing after.

#include "platform/Errors.h"
#include "platform/text/WholeNumber.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

bool allOf(const std::string& s, const char* alphabet)
{
    return !s.empty() && s.find_first_not_of(alphabet) == std::string::npos;
}

std::string withoutLeadingZeros(const std::string& s)
{
    const size_t first = s.find_first_not_of('0');
    return first == std::string::npos ? "0" : s.substr(first);
}

std::optional<int32_t> reference(const std::string& text)
{
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos)
        return std::nullopt;
    const std::string rest = text.substr(start);
    for (const char* prefix : { "0x", "0X", "$", "x", "X" }) {
        if (rest.rfind(prefix, 0) != 0)
            continue;
        const std::string digits = rest.substr(std::string(prefix).size());
        if (!allOf(digits, "0123456789abcdefABCDEF"))
            return std::nullopt;
        const std::string significant = withoutLeadingZeros(digits);
        if (significant.size() > 8)
            return std::nullopt;
        return int32_t(uint32_t(std::strtoul(significant.c_str(), nullptr, 16)));
    }
    std::string digits = rest;
    bool negative = false;
    if (digits[0] == '+' || digits[0] == '-') {
        negative = digits[0] == '-';
        digits = digits.substr(1);
    }
    if (!allOf(digits, "0123456789"))
        return std::nullopt;
    const std::string significant = withoutLeadingZeros(digits);
    if (significant.size() > 10)
        return std::nullopt;
    const long long value = (negative ? -1 : 1) * std::strtoll(significant.c_str(), nullptr, 10);
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return int32_t(value);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // Bytes as Latin-1 characters: every character the rules name, and others besides.
    const QString text = QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    const std::optional<qint32> parsed = parseWholeNumber(text);
    // The reference works on bytes; characters beyond ASCII never belong to a number.
    const std::optional<int32_t> expected = reference(bytes);
    if (parsed != expected)
        std::abort();
    try {
        if (strToInt(text) != *expected)
            std::abort();
    } catch (const ConvertError& e) {
        if (expected || e.message() != QStringLiteral("'%1' is not a valid integer value").arg(text))
            std::abort();
    }
    return 0;
}
