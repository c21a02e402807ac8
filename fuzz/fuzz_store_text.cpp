// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

// The store text: reading, finding and the one-line edit, on any bytes. Properties:
// - a value written reads back as written (unless the edit is refused);
// - every other value reads as before;
// - the edit changes at most what follows the "=" of one line (ended by LF, CRLF or CR),
//   or only inserts a line;
// - a well-formed value survives quoting and unquoting;
// - the kept text with its index, edited in place, reads as the edited text parsed afresh.

#include "platform/store/IniText.h"

#include <QByteArrayList>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

QString textFrom(FuzzedDataProvider& in, size_t most)
{
    switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0: {
        const std::string bytes = in.ConsumeRandomLengthString(most);
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    }
    case 1: {
        // Any UTF-16 code units, unpaired surrogates included.
        QString s;
        const size_t n = in.ConsumeIntegralInRange<size_t>(0, most);
        for (size_t i = 0; i < n && in.remaining_bytes() >= 2; ++i)
            s += QChar(in.ConsumeIntegral<char16_t>());
        return s;
    }
    default: {
        static const char* const names[] = { "Options", "options", "MainForm", "Mainform", "file", "FILE",
            "top", "Left", "k", "", " a ", "x=y", "[s]", ";c", "é" };
        return QString::fromUtf8(names[in.ConsumeIntegralInRange<size_t>(0, std::size(names) - 1)]);
    }
    }
}

// Names that the text's lines look like they hold, for probes of other values.
std::vector<QString> namesIn(QByteArrayView text)
{
    std::vector<QString> names;
    for (const QByteArray& line : QByteArray(text.data(), text.size()).replace('\r', '\n').split('\n')) {
        const QByteArray t = line.trimmed();
        if (t.startsWith('[') && t.endsWith(']'))
            names.push_back(QString::fromUtf8(t.mid(1, t.size() - 2).trimmed()));
        else if (const qsizetype eq = t.indexOf('='); eq > 0)
            names.push_back(QString::fromUtf8(t.left(eq).trimmed()));
        if (names.size() > 16)
            break;
    }
    return names;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool sameLookup(const IniText::Lookup& a, const IniText::Lookup& b)
{
    return a.status == b.status && (a.status != IniText::Lookup::Status::Found || a.value == b.value);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const QString section = textFrom(in, 12);
    const QString key = textFrom(in, 12);
    const QString value = textFrom(in, 40);
    const std::vector<uint8_t> rest = in.ConsumeRemainingBytes<uint8_t>();
    const QByteArrayView text(reinterpret_cast<const char*>(rest.data()), qsizetype(rest.size()));

    (void)IniText::findValue(text, section, key);
    if (IniText::isWellFormed(value))
        check(IniText::unquote(IniText::quote(value)) == value);

    const IniText::Edit edit = IniText::setValue(text, section, key, value);
    if (!edit.text)
        return 0;
    const QByteArray& after = *edit.text;

    const IniText::Lookup back = IniText::findValue(after, section, key);
    check(back.status == IniText::Lookup::Status::Found && back.value == value);

    // Every other value as before: probes from the names in the text and the edited names.
    std::vector<QString> names = namesIn(text);
    names.push_back(section);
    names.push_back(key);
    for (const QString& s : names) {
        for (const QString& k : names) {
            if (sameName(s, section) && sameName(k, key))
                continue;
            check(sameLookup(IniText::findValue(text, s, k), IniText::findValue(after, s, k)));
        }
    }

    // The edit applied in place, to a parse that has been asked before (so its index of
    // the sections asked for is kept and moved), then a second edit on top.
    IniText::Parsed kept { QByteArray(text.data(), text.size()) };
    for (const QString& s : names)
        (void)kept.find(s, key);
    kept.apply(kept.change(section, key, value));
    check(kept.text() == after);
    const QString second = value + QLatin1Char('2');
    const IniText::Edit again = IniText::setValue(after, names.front(), key, second);
    kept.apply(kept.change(names.front(), key, second));
    check(kept.text() == again.text.value_or(after));
    const IniText::Parsed fresh { kept.text() };
    for (const QString& s : names) {
        for (const QString& k : names)
            check(sameLookup(kept.find(s, k), fresh.find(s, k)));
    }

    // Outside one line's value, the edit only inserts.
    qsizetype prefix = 0;
    const qsizetype shorter = qMin(text.size(), after.size());
    while (prefix < shorter && text[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && text[text.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const QByteArrayView changed = text.sliced(prefix, text.size() - prefix - suffix);
    check(!changed.contains('\n') && !changed.contains('\r'));
    return 0;
}
