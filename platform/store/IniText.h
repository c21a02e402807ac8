// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <optional>
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringView>
#include <vector>

// The text of the settings file: UTF-8 lines of "[Section]" headers, key=value lines and
// ";" or "#" comments, ended by LF, CRLF or CR. Names compare without regard to letter
// case. An edit replaces one line or adds one and keeps every other byte, so hand-made
// comments, unknown entries, unreadable lines and line endings survive. A UTF-16 text
// (one that starts with its byte order mark) holds nothing and cannot be edited. These
// functions touch no file.
namespace IniText {

// A value as the text holds it.
struct Lookup {
    enum class Status { Missing, Found, Unreadable };
    Status status = Status::Missing;
    QString value;
};

// The first value named `key` in the sections named `section` (a section may appear
// more than once, also in another letter case; the first appearance of the key wins).
Lookup findValue(QByteArrayView text, QStringView section, QStringView key);

// The outcome of storing a value in a text.
struct Edit {
    // The section already has a header in the text.
    bool sectionFound = false;
    // The edited text; none when the value, or a name that would have to be added, cannot be written.
    std::optional<QByteArray> text;
};

// Stores the value: replaces the value of the key's first appearance, keeping the spelling
// of its name, or adds a key line after the last key line of the section's first
// appearance, or adds the section with the key at the end of the text.
Edit setValue(QByteArrayView text, QStringView section, QStringView key, QStringView value);

// A UTF-16 text, by its byte order mark.
bool isUtf16(QByteArrayView text);

// The text parsed once, for any number of lookups and edits, each as findValue and
// setValue give it without going through the text again.
class Parsed {
public:
    explicit Parsed(QByteArray text);

    const QByteArray& text() const { return m_text; }
    bool isUtf16() const { return m_utf16; }
    Lookup find(QStringView section, QStringView key) const;
    Edit set(QStringView section, QStringView key, QStringView value) const;

private:
    // A value's text on its key line: from after "=" to the end of the line's content.
    struct Value {
        qsizetype begin = 0;
        qsizetype end = 0;
    };
    struct Section {
        // Where a new key line goes: after the header or the last key line of the
        // section's first appearance; whether that line has a line ending.
        qsizetype insertAt = 0;
        bool insertTerminated = false;
        // By folded name, the first appearance of each key in all appearances of the section.
        QHash<QString, Value> values;
    };
    const Section* section(QStringView name) const;
    const Value* value(QStringView section, QStringView key) const;

    QByteArray m_text;
    bool m_utf16 = false;
    std::vector<Section> m_sections;
    QHash<QString, int> m_sectionIndex; // by folded name
};

// The written form of a value: in double quotes, with \\ \" \n \r \t escapes and \xHH for
// every other control character; everything else as raw UTF-8.
QByteArray quote(QStringView value);

// The text of what follows "=" on a key line: a quoted value unescaped, an unquoted one
// taken literally without its surrounding blanks; none when it cannot be read (a broken
// quoted string, an unknown escape, invalid UTF-8).
std::optional<QString> unquote(QByteArrayView raw);

// Names that a written line reads back as the same name.
bool isWritableSectionName(QStringView name);
bool isWritableKeyName(QStringView name);

// Text without unpaired surrogates, which UTF-8 cannot hold.
bool isWellFormed(QStringView text);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no truncated sequence.
bool isValidUtf8(QByteArrayView bytes);

}
