// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

// The command-line splitter against a reference of the Windows command-line rules,
// written as a plain state machine: blanks and tabs outside quotes separate arguments;
// a double quote toggles quoting and is dropped; inside quotes "" gives one literal
// quote; 2n backslashes before a quote give n and the quote acts, 2n+1 give n and a
// literal quote; other backslashes are literal; "" is an empty argument.

#include "platform/linux/ShellOpen.h"

#include <cstdint>
#include <cstdlib>

namespace {

QStringList reference(const QString& s)
{
    QStringList args;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (c == u'\\') {
            qsizetype j = i;
            while (j < n && s[j] == u'\\')
                ++j;
            const qsizetype count = j - i;
            inArgument = true;
            if (j < n && s[j] == u'"') {
                current += QString(count / 2, u'\\');
                if (count % 2 == 1) {
                    current += u'"';
                    ++j;
                }
                // With an even count the quote is handled as a quote on the next turn.
            } else {
                current += QString(count, u'\\');
            }
            i = j;
        } else if (c == u'"') {
            inArgument = true;
            if (quoted && i + 1 < n && s[i + 1] == u'"') {
                current += u'"';
                i += 2;
            } else {
                quoted = !quoted;
                ++i;
            }
        } else if ((c == u' ' || c == u'\t') && !quoted) {
            if (inArgument)
                args << current;
            current.clear();
            inArgument = false;
            ++i;
        } else {
            current += c;
            inArgument = true;
            ++i;
        }
    }
    if (inArgument)
        args << current;
    return args;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    if (splitCommandLine(text) != reference(text))
        std::abort();
    return 0;
}
