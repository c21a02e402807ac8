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

// Calls visit(line) for every line in order until it returns false.
template <typename Visit> void forEachLine(QByteArrayView text, Visit visit)
{
    for (qsizetype pos = 0; pos < text.size();) {
        const Line line = parseLine(text, pos);
        if (!visit(line))
            return;
        pos = line.next;
    }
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

bool isUtf16(QByteArrayView text)
{
    return text.startsWith("\xFF\xFE") || text.startsWith("\xFE\xFF");
}

Parsed::Parsed(QByteArray text)
    : m_text(std::move(text))
{
    if (IniText::isUtf16(m_text)) {
        m_utf16 = true;
        return;
    }
    int current = -1; // the section of the lines that follow; none before the first readable header
    bool currentIsFirst = false; // they are in the section's first appearance
    forEachLine(m_text, [&](const Line& line) {
        if (line.kind == Kind::Section) {
            current = -1;
            if (!line.name)
                return true;
            const QString name = folded(*line.name);
            const auto it = m_sectionIndex.constFind(name);
            currentIsFirst = it == m_sectionIndex.cend();
            if (currentIsFirst) {
                current = int(m_sections.size());
                m_sectionIndex.insert(name, current);
                m_sections.push_back({ line.next, line.terminated(), {} });
            } else {
                current = *it;
            }
        } else if (current >= 0 && line.kind == Kind::Key) {
            Section& section = m_sections[size_t(current)];
            const QString name = folded(*line.name);
            if (!section.values.contains(name))
                section.values.insert(name, { line.valueBegin, line.end });
            if (currentIsFirst) {
                section.insertAt = line.next;
                section.insertTerminated = line.terminated();
            }
        }
        return true;
    });
}

const Parsed::Section* Parsed::section(QStringView name) const
{
    const auto it = m_sectionIndex.constFind(folded(name));
    return it == m_sectionIndex.cend() ? nullptr : &m_sections[size_t(*it)];
}

const Parsed::Value* Parsed::value(QStringView sectionName, QStringView key) const
{
    const Section* s = section(sectionName);
    if (!s)
        return nullptr;
    const auto it = s->values.constFind(folded(key));
    return it == s->values.cend() ? nullptr : &*it;
}

Lookup Parsed::find(QStringView section, QStringView key) const
{
    Lookup result;
    const Value* place = value(section, key);
    if (!place)
        return result;
    if (auto text = unquote(QByteArrayView(m_text).sliced(place->begin, place->end - place->begin))) {
        result.status = Lookup::Status::Found;
        result.value = *text;
    } else {
        result.status = Lookup::Status::Unreadable;
    }
    return result;
}

Edit Parsed::set(QStringView sectionName, QStringView key, QStringView value) const
{
    Edit edit;
    if (m_utf16)
        return edit;
    const Section* s = section(sectionName);
    edit.sectionFound = s != nullptr;
    const Value* found = s ? this->value(sectionName, key) : nullptr;

    if (!isWellFormed(value))
        return edit;
    const QByteArrayView text(m_text);
    const QByteArray quoted = quote(value);
    const QByteArray eol = lineEnding(text);
    QByteArray out;
    out.reserve(text.size() + quoted.size() + sectionName.size() * 3 + key.size() * 3 + 8);

    if (found) {
        // Keep everything up to the value, which keeps the name as it is spelled there.
        qsizetype valueStart = found->begin;
        while (valueStart < found->end && (text[valueStart] == ' ' || text[valueStart] == '\t'))
            ++valueStart;
        out += text.first(valueStart);
        out += quoted;
        out += text.sliced(found->end);
        edit.text = out;
        return edit;
    }

    if (!isWritableKeyName(key) || (!s && !isWritableSectionName(sectionName)))
        return edit;
    const QByteArray keyLine = key.toUtf8() + '=' + quoted;

    if (s) {
        if (s->insertTerminated) {
            out += text.first(s->insertAt);
            out += keyLine;
            out += eol;
            out += text.sliced(s->insertAt);
        } else {
            // The section ends the text without a final line ending; the text keeps lacking one.
            out += text;
            out += eol;
            out += keyLine;
        }
    } else {
        const bool endsWithNewline = text.isEmpty() || endsALine(text.back());
        out += text;
        if (!endsWithNewline)
            out += eol;
        out += '[' + sectionName.toUtf8() + ']';
        out += eol;
        out += keyLine;
        if (endsWithNewline)
            out += eol;
    }
    edit.text = out;
    return edit;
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
