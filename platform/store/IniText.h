// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <optional>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The text of the settings file: UTF-8 lines of "[Section]" headers, key=value lines and
// ";" or "#" comments. Names compare without regard to letter case. An edit replaces one
// line or adds one and keeps every other byte, so hand-made comments, unknown entries,
// unreadable lines and line endings survive. These functions touch no file.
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
