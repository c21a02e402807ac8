// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/store/IniText.h"

#include <QStringDecoder>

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

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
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

Line parseLine(QByteArrayView text, qsizetype begin)
{
    Line line;
    line.begin = begin;
    const qsizetype newline = text.indexOf('\n', begin);
    if (newline < 0) {
        line.end = line.next = text.size();
    } else {
        line.next = newline + 1;
        line.end = (newline > begin && text[newline - 1] == '\r') ? newline - 1 : newline;
    }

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

bool matches(const Line& line, QStringView name)
{
    return line.name && sameName(*line.name, name);
}

// The line ending of the first line that has one; "\n" for a text without any.
QByteArrayView lineEnding(QByteArrayView text)
{
    const qsizetype newline = text.indexOf('\n');
    if (newline > 0 && text[newline - 1] == '\r')
        return "\r\n";
    return "\n";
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

Lookup findValue(QByteArrayView text, QStringView section, QStringView key)
{
    Lookup result;
    bool inSection = false;
    forEachLine(text, [&](const Line& line) {
        if (line.kind == Kind::Section) {
            inSection = matches(line, section);
        } else if (inSection && line.kind == Kind::Key && matches(line, key)) {
            if (auto value = unquote(text.sliced(line.valueBegin, line.end - line.valueBegin))) {
                result.status = Lookup::Status::Found;
                result.value = *value;
            } else {
                result.status = Lookup::Status::Unreadable;
            }
            return false;
        }
        return true;
    });
    return result;
}

Edit setValue(QByteArrayView text, QStringView section, QStringView key, QStringView value)
{
    Edit edit;
    bool inSection = false;
    bool inFirstSection = false;
    std::optional<Line> found;
    Line insertAfter; // the header or last key line of the section's first appearance
    forEachLine(text, [&](const Line& line) {
        if (line.kind == Kind::Section) {
            inSection = matches(line, section);
            inFirstSection = inSection && !edit.sectionFound;
            if (inFirstSection) {
                edit.sectionFound = true;
                insertAfter = line;
            }
        } else if (inSection && line.kind == Kind::Key) {
            if (matches(line, key)) {
                found = line;
                return false;
            }
            if (inFirstSection)
                insertAfter = line;
        }
        return true;
    });

    if (!isWellFormed(value))
        return edit;
    const QByteArray quoted = quote(value);
    const QByteArrayView eol = lineEnding(text);
    QByteArray out;
    out.reserve(text.size() + quoted.size() + section.size() * 3 + key.size() * 3 + 8);

    if (found) {
        // Keep everything up to the value, which keeps the name as it is spelled there.
        qsizetype valueStart = found->valueBegin;
        while (valueStart < found->end && (text[valueStart] == ' ' || text[valueStart] == '\t'))
            ++valueStart;
        out += text.first(valueStart);
        out += quoted;
        out += text.sliced(found->end);
        edit.text = out;
        return edit;
    }

    if (!isWritableKeyName(key) || (!edit.sectionFound && !isWritableSectionName(section)))
        return edit;
    const QByteArray keyLine = key.toUtf8() + '=' + quoted;

    if (edit.sectionFound) {
        if (insertAfter.terminated()) {
            out += text.first(insertAfter.next);
            out += keyLine;
            out += eol;
            out += text.sliced(insertAfter.next);
        } else {
            // The section ends the text without a final line ending; the text keeps lacking one.
            out += text;
            out += eol;
            out += keyLine;
        }
    } else {
        const bool endsWithNewline = text.isEmpty() || text.back() == '\n';
        out += text;
        if (!endsWithNewline)
            out += eol;
        out += '[' + section.toUtf8() + ']';
        out += eol;
        out += keyLine;
        if (endsWithNewline)
            out += eol;
    }
    edit.text = out;
    return edit;
}

}
