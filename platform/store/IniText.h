// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <optional>
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringView>
#include <utility>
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

// A UTF-16 text: one that starts with its byte order mark, or one without it whose first
// line has NUL bytes in one byte order's pattern (every such byte at an odd place, or
// every one at an even place), as ASCII characters in UTF-16 have.
bool isUtf16(QByteArrayView text);

// One edit of a text: `removed` bytes at `at` replaced by `inserted`.
struct Splice {
    qsizetype at = 0;
    qsizetype removed = 0;
    QByteArray inserted;
};

// The text kept once with an index into it, for any number of lookups and edits, each as
// findValue and setValue give it. The index holds the place of every section header; the
// key lines of a section are indexed the first time the section is asked for, so memory
// stays near the text's own size and only what is asked for is parsed. An edit is applied
// to the kept text and its index in place.
class Parsed {
public:
    explicit Parsed(QByteArray bytes);

    const QByteArray& text() const { return m_text; }
    bool isUtf16() const { return m_utf16; }
    Lookup find(QStringView section, QStringView key) const;

    // What storing the value would do to the text.
    struct Change {
        bool sectionFound = false;
        // None when the value, or a name that would have to be added, cannot be written.
        std::optional<Splice> splice;

    private:
        friend class Parsed;
        enum class Kind { Value, Key, Section };
        Kind kind = Kind::Value;
        QString section; // folded
        quint32 keyHash = 0;
        qsizetype lineAt = 0; // where the new key line (Key) or header (Section) starts
    };
    Change change(QStringView section, QStringView key, QStringView value) const;
    Edit set(QStringView section, QStringView key, QStringView value) const;
    // The change replaces a value by the bytes it already has.
    bool changesNothing(const Change& change) const;
    // Applies a change made by change() on this text, as it stands.
    void apply(const Change& change);

private:
    // Offsets into the text; the store's files are far smaller than 4 GiB.
    using Offset = quint32;
    // A line that starts a section (its first non-blank character is "["), with the hash of
    // its folded name; a header without a readable name has one no name has.
    struct Entry {
        Offset begin;
        quint32 hash;
    };
    // Every key line of every appearance, in text order: where it starts, and a byte of
    // its folded name's hash that rules out nearly every other name before it is read.
    // Five bytes a line, so a section of short lines costs well under half its text.
    struct Section {
        std::vector<quint32> appearances; // indexes into m_headers, in text order
        std::vector<Offset> keys;
        std::vector<quint8> keyHashes;
    };
    const Section& section(const QString& folded) const;
    // The first key line of the section named `folded`; none when it has no such key.
    std::optional<Offset> keyLine(const Section& section, const QString& folded) const;
    // Where a new key line of the section goes: after the header or the last key line of
    // its first appearance; whether that line has a line ending.
    std::pair<qsizetype, bool> insertPlace(const Section& section) const;
    qsizetype sectionEnd(quint32 header) const;

    QByteArray m_text;
    bool m_utf16 = false;
    std::vector<Entry> m_headers;
    mutable QHash<QString, Section> m_sections; // by folded name, those asked for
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
