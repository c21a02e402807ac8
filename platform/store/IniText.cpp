// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/store/IniText.h"

#include <QStringDecoder>

#include <algorithm>

namespace IniText {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

QByteArrayView trimmedLeft(QByteArrayView v)
{
    while (!v.isEmpty() && isBlank(v.front()))
        v = v.sliced(1);
    return v;
}

QByteArrayView trimmedRight(QByteArrayView v)
{
    while (!v.isEmpty() && isBlank(v.back()))
        v.chop(1);
    return v;
}

QByteArrayView trimmed(QByteArrayView v)
{
    return trimmedRight(trimmedLeft(v));
}

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// Valid UTF-8 as text; unlike QString::fromUtf8 this keeps a leading U+FEFF.
QString fromUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8,
        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

// Names compare without regard to letter case: the same folded name is the same name.
// (Simple case folding per code point, as QString::compare with Qt::CaseInsensitive.)
QString folded(QStringView name)
{
    return name.toString().toCaseFolded();
}

std::optional<QString> decodeName(QByteArrayView bytes)
{
    if (!isValidUtf8(bytes))
        return std::nullopt;
    return fromUtf8(bytes);
}

enum class Kind { Blank, Comment, Section, Key, Other };

struct Line {
    qsizetype begin = 0; // first byte of the line
    qsizetype end = 0; // after its content, before the line ending
    qsizetype next = 0; // first byte of the following line
    Kind kind = Kind::Other;
    // The section or key name; none when it is not readable text. A section header
    // without a readable name still ends the section before it.
    std::optional<QString> name;
    qsizetype valueBegin = 0; // key lines: the first byte after "="

    bool terminated() const { return next > end; }
};

// Where the line that starts at `begin` ends: its content ends at `end`, the next line
// starts at `next`. LF, CRLF and a lone CR (old Mac files) each end a line.
void findLineEnd(QByteArrayView text, qsizetype begin, qsizetype& end, qsizetype& next)
{
    // One pass up to the first CR or LF: searching for each on its own would go through
    // the rest of a file that has only the other, at every line.
    const char* const data = text.data();
    const char* const stop = data + text.size();
    const char* at = std::find_if(data + begin, stop, [](char c) { return c == '\n' || c == '\r'; });
    end = at - data;
    if (at == stop)
        next = end;
    else if (*at == '\r' && at + 1 != stop && at[1] == '\n')
        next = end + 2;
    else
        next = end + 1;
}

Line parseLine(QByteArrayView text, qsizetype begin)
{
    Line line;
    line.begin = begin;
    findLineEnd(text, begin, line.end, line.next);

    qsizetype contentBegin = begin;
    if (begin == 0 && text.startsWith("\xEF\xBB\xBF"))
        contentBegin = qMin<qsizetype>(3, line.end);
    const QByteArrayView content = text.sliced(contentBegin, line.end - contentBegin);
    const QByteArrayView body = trimmed(content);

    if (body.isEmpty()) {
        line.kind = Kind::Blank;
    } else if (body.front() == ';' || body.front() == '#') {
        line.kind = Kind::Comment;
    } else if (body.front() == '[') {
        line.kind = Kind::Section;
        if (body.size() >= 2 && body.back() == ']')
            line.name = decodeName(trimmed(body.sliced(1, body.size() - 2)));
    } else if (const qsizetype equals = content.indexOf('='); equals >= 0) {
        const QByteArrayView name = trimmed(content.first(equals));
        line.name = name.isEmpty() ? std::nullopt : decodeName(name);
        line.kind = line.name ? Kind::Key : Kind::Other;
        line.valueBegin = contentBegin + equals + 1;
    }
    return line;
}

// The line ending of the first line that has one; "\n" for a text without any.
QByteArray lineEnding(QByteArrayView text)
{
    qsizetype end = 0, next = 0;
    findLineEnd(text, 0, end, next);
    return next > end ? text.sliced(end, next - end).toByteArray() : QByteArray("\n");
}

bool endsALine(char c)
{
    return c == '\n' || c == '\r';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}

bool isValidUtf8(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const uchar b = uchar(bytes[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        int length;
        char32_t cp;
        char32_t minimum;
        if ((b & 0xE0) == 0xC0) {
            length = 2;
            cp = b & 0x1F;
            minimum = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            length = 3;
            cp = b & 0x0F;
            minimum = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            length = 4;
            cp = b & 0x07;
            minimum = 0x10000;
        } else {
            return false;
        }
        if (n - i < length)
            return false;
        for (int k = 1; k < length; ++k) {
            const uchar c = uchar(bytes[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

bool isWellFormed(QStringView text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate()) {
            if (i + 1 == n || !text[i + 1].isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

bool isWritableSectionName(QStringView name)
{
    if (!isWellFormed(name))
        return false;
    for (const QChar c : name) {
        if (isControl(c.unicode()))
            return false;
    }
    return name.isEmpty() || (name.front() != u' ' && name.back() != u' ');
}

bool isWritableKeyName(QStringView name)
{
    if (name.isEmpty() || !isWritableSectionName(name))
        return false;
    if (name.front() == u'[' || name.front() == u';' || name.front() == u'#')
        return false;
    return !name.contains(u'=');
}

QByteArray quote(QStringView value)
{
    QByteArray out;
    out.reserve(value.size() + 2);
    out += '"';
    qsizetype plainBegin = 0;
    auto flush = [&](qsizetype end) {
        out += value.sliced(plainBegin, end - plainBegin).toUtf8();
        plainBegin = end + 1;
    };
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value[i].unicode();
        const char* escape = nullptr;
        switch (c) {
        case u'\\':
            escape = "\\\\";
            break;
        case u'"':
            escape = "\\\"";
            break;
        case u'\n':
            escape = "\\n";
            break;
        case u'\r':
            escape = "\\r";
            break;
        case u'\t':
            escape = "\\t";
            break;
        default:
            break;
        }
        if (escape) {
            flush(i);
            out += escape;
        } else if (isControl(c)) {
            flush(i);
            static const char digits[] = "0123456789ABCDEF";
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 0xF];
        }
    }
    flush(value.size());
    out += '"';
    return out;
}

std::optional<QString> unquote(QByteArrayView raw)
{
    if (!isValidUtf8(raw))
        return std::nullopt;
    const QByteArrayView v = trimmedLeft(raw);
    if (v.isEmpty() || v.front() != '"')
        return fromUtf8(trimmedRight(v));

    // Escapes and quotes are ASCII, which never occurs inside a multi-byte sequence,
    // so the bytes can be walked one by one.
    QString out;
    qsizetype plainBegin = 1;
    auto flush = [&](qsizetype end) { out += fromUtf8(v.sliced(plainBegin, end - plainBegin)); };
    for (qsizetype i = 1; i < v.size();) {
        const char c = v[i];
        if (c == '"') {
            flush(i);
            if (!trimmed(v.sliced(i + 1)).isEmpty())
                return std::nullopt;
            return out;
        }
        if (c != '\\') {
            ++i;
            continue;
        }
        flush(i);
        if (i + 1 >= v.size())
            return std::nullopt;
        switch (v[i + 1]) {
        case '\\':
            out += u'\\';
            break;
        case '"':
            out += u'"';
            break;
        case 'n':
            out += u'\n';
            break;
        case 'r':
            out += u'\r';
            break;
        case 't':
            out += u'\t';
            break;
        case 'x': {
            const int high = i + 2 < v.size() ? hexValue(v[i + 2]) : -1;
            const int low = i + 3 < v.size() ? hexValue(v[i + 3]) : -1;
            if (high < 0 || low < 0)
                return std::nullopt;
            out += QChar(char16_t(high * 16 + low));
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
        i += 2;
        plainBegin = i;
    }
    return std::nullopt;
}

// How much of a text's start isUtf16 looks at.
constexpr qsizetype Utf16DecidingBytes = 1024;

bool isUtf16(QByteArrayView text)
{
    if (text.startsWith("\xFF\xFE") || text.startsWith("\xFE\xFF"))
        return true;
    // The first line, with the byte after its ending: an empty first line is "\n\0" in
    // little-endian UTF-16. A UTF-8 store has no NUL byte there.
    const qsizetype limit = qMin<qsizetype>(text.size(), Utf16DecidingBytes);
    qsizetype end = 0;
    while (end < limit && !endsALine(text[end]))
        ++end;
    end = qMin(end + 2, limit);
    qsizetype odd = 0, even = 0;
    for (qsizetype i = 0; i < end; ++i) {
        if (text[i] == '\0')
            ++(i % 2 ? odd : even);
    }
    return (odd > 0) != (even > 0);
}

namespace {

// FNV-1a over the folded name's UTF-16 code units.
constexpr quint32 HashStart = 2166136261u;
constexpr quint32 hashStep(quint32 hash, char16_t unit)
{
    return (hash ^ unit) * 16777619u;
}

quint32 foldedHash(QStringView folded)
{
    quint32 hash = HashStart;
    for (const QChar c : folded)
        hash = hashStep(hash, c.unicode());
    return hash;
}

quint8 hashByte(quint32 hash)
{
    return quint8(hash ^ (hash >> 8) ^ (hash >> 16) ^ (hash >> 24));
}

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

char16_t asciiFolded(char c)
{
    return c >= 'A' && c <= 'Z' ? char16_t(c - 'A' + 'a') : char16_t(uchar(c));
}

// The hash of a name's bytes as foldedHash gives it for the folded name. ASCII names,
// nearly all, are hashed without a copy. An unreadable name's hash is one a readable name
// may have too: every match is checked by its name.
quint32 nameHash(QByteArrayView bytes)
{
    quint32 hash = HashStart;
    for (const char c : bytes) {
        if (uchar(c) >= 0x80) {
            const auto name = decodeName(bytes);
            return name ? foldedHash(folded(*name)) : 0;
        }
        hash = hashStep(hash, asciiFolded(c));
    }
    return hash;
}

// Whether a name's bytes are the folded name.
bool isNamed(QByteArrayView bytes, const QString& foldedName)
{
    if (isAscii(bytes)) {
        if (bytes.size() != foldedName.size())
            return false;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            if (asciiFolded(bytes[i]) != foldedName[i].unicode())
                return false;
        }
        return true;
    }
    const auto name = decodeName(bytes);
    return name && folded(*name) == foldedName;
}

// The name of a section header line's content (trimmed, starting with "["); none when it has none.
std::optional<QByteArrayView> headerName(QByteArrayView body)
{
    if (body.size() < 2 || body.back() != ']')
        return std::nullopt;
    return trimmed(body.sliced(1, body.size() - 2));
}

// The name bytes of a key line, as parseLine reads them; none for other lines.
std::optional<QByteArrayView> keyName(QByteArrayView content)
{
    const QByteArrayView body = trimmed(content);
    if (body.isEmpty() || body.front() == ';' || body.front() == '#' || body.front() == '[')
        return std::nullopt;
    const qsizetype equals = content.indexOf('=');
    if (equals < 0)
        return std::nullopt;
    const QByteArrayView name = trimmed(content.first(equals));
    if (name.isEmpty() || !isValidUtf8(name))
        return std::nullopt;
    return name;
}

bool isLineStart(QByteArrayView text, qsizetype at, qsizetype contentBegin)
{
    return at == contentBegin || (at > contentBegin && endsALine(text[at - 1]));
}

}

Parsed::Parsed(QByteArray bytes)
    : m_text(std::move(bytes))
{
    if (IniText::isUtf16(m_text)) {
        m_utf16 = true;
        return;
    }
    // Every "[" that only blanks precede on its line starts a header. Found by a byte
    // search, so a text of a few long sections is gone through at the speed of memchr.
    const QByteArrayView text(m_text);
    const qsizetype firstContent = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    for (qsizetype at = text.indexOf('['); at >= 0; at = text.indexOf('[', at + 1)) {
        qsizetype lineBegin = at;
        while (lineBegin > firstContent && (text[lineBegin - 1] == ' ' || text[lineBegin - 1] == '\t'))
            --lineBegin;
        if (!isLineStart(text, lineBegin, firstContent))
            continue;
        qsizetype end = 0, next = 0;
        findLineEnd(text, at, end, next);
        const auto name = headerName(trimmedRight(text.sliced(at, end - at)));
        m_headers.push_back(
            { Offset(lineBegin == firstContent ? 0 : lineBegin), name ? nameHash(*name) : 0 });
        at = end - 1;
    }
}

qsizetype Parsed::sectionEnd(quint32 header) const
{
    return header + 1 < m_headers.size() ? m_headers[header + 1].begin : m_text.size();
}

const Parsed::Section& Parsed::section(const QString& folded) const
{
    if (const auto it = m_sections.constFind(folded); it != m_sections.cend())
        return *it;
    Section found;
    const quint32 hash = foldedHash(folded);
    const QByteArrayView text(m_text);
    for (quint32 i = 0; i < m_headers.size(); ++i) {
        if (m_headers[i].hash != hash)
            continue;
        const Line line = parseLine(text, m_headers[i].begin);
        if (line.name && IniText::folded(*line.name) == folded)
            found.appearances.push_back(i);
    }
    for (const quint32 header : found.appearances) {
        const qsizetype end = sectionEnd(header);
        qsizetype lineEnd = 0, pos = 0;
        findLineEnd(text, m_headers[header].begin, lineEnd, pos);
        while (pos < end) {
            qsizetype next = 0;
            findLineEnd(text, pos, lineEnd, next);
            if (const auto name = keyName(text.sliced(pos, lineEnd - pos))) {
                found.keys.push_back(Offset(pos));
                found.keyHashes.push_back(hashByte(nameHash(*name)));
            }
            pos = next;
        }
    }
    return *m_sections.insert(folded, std::move(found));
}

std::optional<Parsed::Offset> Parsed::keyLine(const Section& section, const QString& folded) const
{
    const quint8 hash = hashByte(foldedHash(folded));
    const QByteArrayView text(m_text);
    const auto begin = section.keyHashes.cbegin();
    for (auto it = std::find(begin, section.keyHashes.cend(), hash); it != section.keyHashes.cend();
         it = std::find(it + 1, section.keyHashes.cend(), hash)) {
        const Offset at = section.keys[size_t(it - begin)];
        qsizetype end = 0, next = 0;
        findLineEnd(text, at, end, next);
        const auto name = keyName(text.sliced(at, end - at));
        if (name && isNamed(*name, folded))
            return at;
    }
    return std::nullopt;
}

std::pair<qsizetype, bool> Parsed::insertPlace(const Section& section) const
{
    const quint32 first = section.appearances.front();
    const qsizetype end = sectionEnd(first);
    qsizetype last = m_headers[first].begin;
    for (const Offset key : section.keys) {
        if (qsizetype(key) >= end)
            break;
        last = key;
    }
    qsizetype lineEnd = 0, next = 0;
    findLineEnd(m_text, last, lineEnd, next);
    return { next, next > lineEnd };
}

Lookup Parsed::find(QStringView sectionName, QStringView key) const
{
    Lookup result;
    if (m_utf16)
        return result;
    const auto at = keyLine(section(folded(sectionName)), folded(key));
    if (!at)
        return result;
    const Line line = parseLine(m_text, *at);
    if (auto text = unquote(QByteArrayView(m_text).sliced(line.valueBegin, line.end - line.valueBegin))) {
        result.status = Lookup::Status::Found;
        result.value = *text;
    } else {
        result.status = Lookup::Status::Unreadable;
    }
    return result;
}

bool Parsed::changesNothing(const Change& change) const
{
    return change.splice && change.kind == Change::Kind::Value
        && QByteArrayView(m_text).sliced(change.splice->at, change.splice->removed)
        == change.splice->inserted;
}

namespace {

// A change that would make the text read as UTF-16 (a NUL byte of its first line then in
// one byte order's pattern, as when the line after it changes) is not made: the store
// would no longer be read at all. Only the text's start decides, so only a change there
// is looked at.
Parsed::Change unlessTurnedUtf16(QByteArrayView text, Parsed::Change change)
{
    if (!change.splice || change.splice->at >= Utf16DecidingBytes)
        return change;
    const Splice& splice = *change.splice;
    QByteArray head = text.first(splice.at).toByteArray() + splice.inserted;
    const QByteArrayView after = text.sliced(splice.at + splice.removed);
    head += after.first(qMin(after.size(), qMax<qsizetype>(0, Utf16DecidingBytes - head.size())));
    if (IniText::isUtf16(head))
        change.splice.reset();
    return change;
}

}

Parsed::Change Parsed::change(QStringView sectionName, QStringView key, QStringView value) const
{
    Change change;
    if (m_utf16)
        return change;
    change.section = folded(sectionName);
    const Section& s = section(change.section);
    change.sectionFound = !s.appearances.empty();
    const auto found = change.sectionFound ? keyLine(s, folded(key)) : std::nullopt;

    if (!isWellFormed(value))
        return change;
    const QByteArrayView text(m_text);
    const QByteArray quoted = quote(value);

    if (found) {
        // Keep everything up to the value, which keeps the name as it is spelled there.
        const Line line = parseLine(text, *found);
        qsizetype valueStart = line.valueBegin;
        while (valueStart < line.end && (text[valueStart] == ' ' || text[valueStart] == '\t'))
            ++valueStart;
        change.kind = Change::Kind::Value;
        change.splice = Splice { valueStart, line.end - valueStart, quoted };
        return unlessTurnedUtf16(text, std::move(change));
    }

    if (!isWritableKeyName(key) || (!change.sectionFound && !isWritableSectionName(sectionName)))
        return change;
    const QByteArray eol = lineEnding(text);
    const QByteArray keyLine = key.toUtf8() + '=' + quoted;
    change.keyHash = foldedHash(folded(key));

    if (change.sectionFound) {
        change.kind = Change::Kind::Key;
        const auto [insertAt, terminated] = insertPlace(s);
        if (terminated) {
            change.lineAt = insertAt;
            change.splice = Splice { insertAt, 0, keyLine + eol };
        } else {
            // The section ends the text without a final line ending; the text keeps lacking one.
            change.lineAt = text.size() + eol.size();
            change.splice = Splice { text.size(), 0, eol + keyLine };
        }
    } else {
        change.kind = Change::Kind::Section;
        const bool endsWithNewline = text.isEmpty() || endsALine(text.back());
        QByteArray added;
        if (!endsWithNewline)
            added += eol;
        change.lineAt = text.size() + added.size();
        added += '[' + sectionName.toUtf8() + ']';
        added += eol;
        added += keyLine;
        if (endsWithNewline)
            added += eol;
        change.splice = Splice { text.size(), 0, added };
    }
    return unlessTurnedUtf16(text, std::move(change));
}

Edit Parsed::set(QStringView section, QStringView key, QStringView value) const
{
    const Change c = change(section, key, value);
    Edit edit { c.sectionFound, std::nullopt };
    if (c.splice) {
        QByteArray out;
        out.reserve(m_text.size() + c.splice->inserted.size());
        out += QByteArrayView(m_text).first(c.splice->at);
        out += c.splice->inserted;
        out += QByteArrayView(m_text).sliced(c.splice->at + c.splice->removed);
        edit.text = std::move(out);
    }
    return edit;
}

void Parsed::apply(const Change& change)
{
    if (!change.splice)
        return;
    const Splice& splice = *change.splice;
    m_text.replace(splice.at, splice.removed, splice.inserted);
    // Every indexed place is a line's start: those after the edited bytes move with them.
    const qsizetype delta = splice.inserted.size() - splice.removed;
    const qsizetype from = splice.at + splice.removed;
    auto shift = [&](Offset& begin) {
        if (qsizetype(begin) >= from)
            begin = Offset(begin + delta);
    };
    for (Entry& header : m_headers)
        shift(header.begin);
    for (Section& s : m_sections)
        std::for_each(s.keys.begin(), s.keys.end(), shift);

    Section& s = m_sections[change.section];
    switch (change.kind) {
    case Change::Kind::Value:
        break;
    case Change::Kind::Key: {
        const auto place = std::upper_bound(s.keys.begin(), s.keys.end(), Offset(change.lineAt));
        s.keyHashes.insert(s.keyHashes.begin() + (place - s.keys.begin()), hashByte(change.keyHash));
        s.keys.insert(place, Offset(change.lineAt));
        break;
    }
    case Change::Kind::Section: {
        s.appearances = { quint32(m_headers.size()) };
        m_headers.push_back({ Offset(change.lineAt), foldedHash(change.section) });
        qsizetype end = 0, next = 0;
        findLineEnd(m_text, change.lineAt, end, next);
        s.keys = { Offset(next) };
        s.keyHashes = { hashByte(change.keyHash) };
        break;
    }
    }
}

Lookup findValue(QByteArrayView text, QStringView section, QStringView key)
{
    return Parsed(text.toByteArray()).find(section, key);
}

Edit setValue(QByteArrayView text, QStringView section, QStringView key, QStringView value)
{
    return Parsed(text.toByteArray()).set(section, key, value);
}

}
