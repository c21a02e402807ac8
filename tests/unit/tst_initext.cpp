// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/store/IniText.h"

#include <QTest>

using IniText::Lookup;

// Checks how the IniText functions turn settings into ini text and back, one table of rows per
// test. The tests start with a single value being quoted and unquoted, go on to looking up and
// setting a key in a whole text, and end with an index that is kept while the text is edited. The
// tests share no state: each row brings its own bytes, names and expected result, and what is
// written is compared byte for byte or read back. The metatype declared here lets a Lookup::Status
// travel through a table column, so the line must stand before the first use of such a column.
Q_DECLARE_METATYPE(Lookup::Status)

namespace {

// Texts that a naive writer or reader would change.
void addHostileTexts()
{
    // Both round-trip tests take their rows from here and fetch just this one column. A new row
    // must be text that can be written as UTF-8; an unpaired surrogate belongs in the table of
    // refused edits, because storedTextRoundTrip() requires the write to succeed.
    QTest::addColumn<QString>("value");
    // A null QString compares equal to an empty one, so this row does not care which of the two
    // the reader returns.
    QTest::newRow("empty") << QString();
    QTest::newRow("one blank") << QStringLiteral(" ");
    QTest::newRow("leading and trailing blanks") << QStringLiteral("  both  ");
    QTest::newRow("leading tab") << QStringLiteral("\tx");
    QTest::newRow("quotes only") << QStringLiteral("\"\"");
    QTest::newRow("lone quote") << QStringLiteral("\"");
    // The blanks outside the inner quotes and the quotes themselves are part of the value. A
    // reader that trimmed or unquoted once too often would return a shorter text.
    QTest::newRow("quoted with blanks") << QStringLiteral("  \" a \"  ");
    QTest::newRow("equals") << QStringLiteral("a=b=c");
    QTest::newRow("lone equals") << QStringLiteral("=");
    QTest::newRow("semicolon first") << QStringLiteral("; not a comment");
    QTest::newRow("hash first") << QStringLiteral("# nor this");
    QTest::newRow("section-like") << QStringLiteral("[Options]");
    QTest::newRow("key-like") << QStringLiteral("file=\"x\"");
    QTest::newRow("backslashes") << QStringLiteral("C:\\dir\\sub\\");
    // The value holds literal backslashes: a backslash and n, then \x41, then a backslash and a
    // quote. If the writer did not double the backslashes, the reader would return a line feed,
    // the letter A and a bare quote.
    QTest::newRow("escape-like") << QStringLiteral("\\n\\x41\\\"");
    QTest::newRow("newline") << QStringLiteral("line1\nline2");
    QTest::newRow("crlf") << QStringLiteral("a\r\nb\r\n");
    QTest::newRow("lone cr") << QStringLiteral("a\rb");
    QTest::newRow("nul") << (QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
    QTest::newRow("control characters") << QStringLiteral("\x01\x1b\x1f\x7f");
    // U+0085 becomes the two bytes C2 85 in UTF-8, so a writer that looks for controls among
    // single bytes below 0x20 would miss it.
    QTest::newRow("c1 control") << QString(QChar(0x85));
    QTest::newRow("non-ascii") << QStringLiteral("Grüße, 日本語, ñ");
    // One code point, but two QChars in the QString and four bytes in UTF-8. Code that works QChar
    // by QChar must keep the pair together.
    QTest::newRow("outside the bmp") << QStringLiteral("clock \U0001F570 end");
    // As the first character of a value it would vanish in a decoder that strips a leading byte
    // order mark.
    QTest::newRow("byte order mark") << QString(QChar(0xFEFF));
    // Lenient decoders put this character in place of invalid bytes. Here it is genuine text, so
    // finding it in a decoded value must not count as a decoding failure.
    QTest::newRow("replacement character") << QString(QChar(0xFFFD));
    QTest::newRow("line separator") << QString(QChar(0x2028));
}

// Qt Test matches the values to the columns by position and type, so the order here must be that
// of the addColumn() calls in findValue_data(). The typed parameters turn the plain literals of
// the rows into the column types.
void addLookup(const char* name, const QByteArray& text, const QString& section, const QString& key,
    Lookup::Status status, const QString& value)
{
    QTest::newRow(name) << text << section << key << status << value;
}

// Feeds the columns of setValue_data() in their order. The expected text is the complete file
// after the edit, so a row also pins down the bytes that the edit must leave alone.
void addEdit(const char* name, const QByteArray& before, const QString& section, const QString& key,
    const QString& value, const QByteArray& after, bool sectionFound)
{
    QTest::newRow(name) << before << section << key << value << after << sectionFound;
}

}

// Qt Test runs the private slots as tests. For a slot X it first calls X_data() to fill the table,
// then X() once for each row, so the two names must keep matching; a renamed test without its
// renamed table would have no data to fetch.
class TestIniText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void quoteRoundTrip_data() { addHostileTexts(); }
    void quoteRoundTrip();
    void storedTextRoundTrip_data() { addHostileTexts(); }
    void storedTextRoundTrip();
    void quoteEscapes_data();
    void quoteEscapes();
    void unquote_data();
    void unquote();
    void findValue_data();
    void findValue();
    void setValue_data();
    void setValue();
    void setValueRefusesWhatCannotBeWritten_data();
    void setValueRefusesWhatCannotBeWritten();
    void editedInPlace_data();
    void editedInPlace();
    void utf16WithoutByteOrderMark_data();
    void utf16WithoutByteOrderMark();
    void utf8Validation_data();
    void utf8Validation();
};

// Quotes a value and unquotes the result without any file around it, which separates a fault in
// the escaping from one in the line handling that storedTextRoundTrip() goes through.
void TestIniText::quoteRoundTrip()
{
    QFETCH(QString, value);
    const QByteArray quoted = IniText::quote(value);
    QVERIFY(quoted.startsWith('"') && quoted.endsWith('"'));
    // Looks at bytes, not characters. A raw line feed or carriage return would break the line in
    // the file. Controls from U+0080 on are two bytes above 0x7F and pass this loop unseen;
    // quoteEscapes() covers them with U+009F.
    for (const char c : quoted)
        QVERIFY2(uchar(c) >= 0x20 && c != 0x7F, "the written form holds a raw control character");
    const auto back = IniText::unquote(quoted);
    QVERIFY(back.has_value());
    QCOMPARE(*back, value);
}

// Takes the value the whole way: setValue() adds it to a text, findValue() looks it up in the new
// text, and the neighbours are read again to show that they were not disturbed.
void TestIniText::storedTextRoundTrip()
{
    QFETCH(QString, value);
    // Around other keys and sections, so a value that leaked into other lines shows.
    const QByteArray before = "[Options]\nfirst=\"1\"\n[Other]\nlast=\"2\"\n";
    const auto edit = IniText::setValue(before, u"Options", u"hostile", value);
    // A failed QVERIFY returns from the test, so the dereferences below are reached only with a
    // text present.
    QVERIFY(edit.text.has_value());
    const Lookup read = IniText::findValue(*edit.text, u"Options", u"hostile");
    QCOMPARE(read.status, Lookup::Status::Found);
    QCOMPARE(read.value, value);
    QCOMPARE(IniText::findValue(*edit.text, u"Options", u"first").value, QStringLiteral("1"));
    QCOMPARE(IniText::findValue(*edit.text, u"Other", u"last").value, QStringLiteral("2"));
    // The added key brings exactly one line feed, so the count goes from 4 to 5. Were
    // "line1\nline2" written raw, it would be 6.
    QCOMPARE(edit.text->count('\n'), before.count('\n') + 1);
}

void TestIniText::quoteEscapes_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("plain") << QStringLiteral("notepad.exe") << QByteArray("\"notepad.exe\"");
    QTest::newRow("empty") << QString() << QByteArray("\"\"");
    // Backslash, quote, line feed, carriage return and tab have short escapes. The other controls
    // use the \x form of the next row.
    QTest::newRow("specials") << QStringLiteral("a\\b\"c\nd\re\tf")
                              << QByteArray("\"a\\\\b\\\"c\\nd\\re\\tf\"");
    // The form is \x with two upper-case hex digits that name a code point. U+009F is therefore
    // written as \x9F and not as its UTF-8 bytes, whereas a printable character such as é stays
    // raw.
    QTest::newRow("controls") << (QString(QChar(0)) + QChar(0x1B) + QChar(0x7F) + QChar(0x9F))
                              << QByteArray("\"\\x00\\x1B\\x7F\\x9F\"");
    // Within quotes these characters have no meaning for the line format, and the quotes protect
    // the outer blanks from trimming, so none of them needs an escape.
    QTest::newRow("raw punctuation") << QStringLiteral(" ;#=[] ") << QByteArray("\" ;#=[] \"");
    QTest::newRow("raw utf-8") << QStringLiteral("é") << QByteArray("\"\xC3\xA9\"");
}

void TestIniText::quoteEscapes()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, written);
    QCOMPARE(IniText::quote(value), written);
}

// The rows up to "raw tab inside quotes" are readable, the rest must give no value. For those the
// text column is a filler that the test does not compare.
void TestIniText::unquote_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("text");

    QTest::newRow("unquoted") << QByteArray("notepad.exe") << true << QStringLiteral("notepad.exe");
    QTest::newRow("unquoted trimmed")
        << QByteArray(" \t spaced  out \t ") << true << QStringLiteral("spaced  out");
    QTest::newRow("unquoted nothing") << QByteArray("") << true << QString();
    QTest::newRow("unquoted blanks") << QByteArray("   ") << true << QString();
    // Escapes count only inside quotes. A hand-written path such as C:\new therefore keeps its
    // backslash and n instead of gaining a line feed.
    QTest::newRow("unquoted backslashes literal")
        << QByteArray("C:\\new\\x41") << true << QStringLiteral("C:\\new\\x41");
    // A quote opens the quoted form only as the first character after the blanks; further on it is
    // ordinary text.
    QTest::newRow("unquoted inner quote") << QByteArray("a\"b") << true << QStringLiteral("a\"b");
    QTest::newRow("unquoted trailing quote") << QByteArray("ab\"") << true << QStringLiteral("ab\"");
    QTest::newRow("unquoted semicolon") << QByteArray("x ; y") << true << QStringLiteral("x ; y");
    QTest::newRow("unquoted non-ascii") << QByteArray("\xC3\xBC") << true << QStringLiteral("ü");
    QTest::newRow("quoted empty") << QByteArray("\"\"") << true << QString();
    QTest::newRow("quoted keeps blanks") << QByteArray("\"  a  \"") << true << QStringLiteral("  a  ");
    QTest::newRow("quoted blanks around") << QByteArray("  \"a\"  \t") << true << QStringLiteral("a");
    QTest::newRow("escaped quote") << QByteArray("\"a\\\"b\"") << true << QStringLiteral("a\"b");
    QTest::newRow("hex either case") << QByteArray("\"\\x41\\x7e\\x7E\"") << true << QStringLiteral("A~~");
    // \xE9 gives U+00E9 directly. Taken as a raw byte, E9 alone would be invalid UTF-8 and the
    // value unreadable.
    QTest::newRow("hex is a code point") << QByteArray("\"\\xE9\"") << true << QString(QChar(0xE9));
    // The reader accepts more than the writer produces: quote() would have written this tab as \t.
    QTest::newRow("raw tab inside quotes") << QByteArray("\"a\tb\"") << true << QStringLiteral("a\tb");

    QTest::newRow("no closing quote") << QByteArray("\"abc") << false << QString();
    // The last quote belongs to the escape before it, so the value has no closing quote.
    QTest::newRow("escaped closing quote") << QByteArray("\"abc\\\"") << false << QString();
    QTest::newRow("lone opening quote") << QByteArray("\"") << false << QString();
    QTest::newRow("text after closing quote") << QByteArray("\"a\" b") << false << QString();
    QTest::newRow("second quoted part") << QByteArray("\"a\"\"b\"") << false << QString();
    QTest::newRow("unknown escape") << QByteArray("\"a\\qb\"") << false << QString();
    QTest::newRow("escaped blank") << QByteArray("\"a\\ b\"") << false << QString();
    QTest::newRow("backslash at end") << QByteArray("\"a\\") << false << QString();
    QTest::newRow("short hex") << QByteArray("\"\\x4\"") << false << QString();
    QTest::newRow("bad hex digit") << QByteArray("\"\\x4g\"") << false << QString();
    QTest::newRow("hex at end") << QByteArray("\"\\x") << false << QString();
    // The literal is split because a hex escape in C++ takes as many hex digits as follow: written
    // in one piece, \xFFb would be a single escape.
    QTest::newRow("invalid utf-8 quoted") << QByteArray("\"a\xFF"
                                                        "b\"")
                                          << false << QString();
    QTest::newRow("invalid utf-8 unquoted") << QByteArray("a\xC3") << false << QString();
    QTest::newRow("invalid utf-8 after quotes") << QByteArray("\"a\" \xFF") << false << QString();
}

void TestIniText::unquote()
{
    QFETCH(QByteArray, raw);
    QFETCH(bool, readable);
    QFETCH(QString, text);
    const auto result = IniText::unquote(raw);
    // Whether there is a result is compared first, since the optional may be dereferenced only
    // when it holds a text.
    QCOMPARE(result.has_value(), readable);
    if (readable)
        QCOMPARE(*result, text);
}

void TestIniText::findValue_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<Lookup::Status>("status");
    QTest::addColumn<QString>("value");

    const auto found = Lookup::Status::Found;
    const auto missing = Lookup::Status::Missing;
    const auto unreadable = Lookup::Status::Unreadable;

    addLookup("exact", QByteArray("[Options]\nfile=\"a\"\n"), "Options", "file", found, "a");
    addLookup(
        "other case section and key", QByteArray("[Mainform]\nLeft=\"3\"\n"), "MainForm", "left", found, "3");
    // The file has Ä and é, the query ä and É: names match without regard to case beyond ASCII
    // too, which a byte-wise comparison could not do.
    addLookup("non-ascii case", QByteArray("[\xC3\x84]\n\xC3\xA9=\"x\"\n"), "ä", "É", found, "x");
    addLookup("missing section", QByteArray("[Options]\nfile=\"a\"\n"), "MainForm", "file", missing, "");
    addLookup("missing key", QByteArray("[Options]\nfile=\"a\"\n"), "Options", "dir", missing, "");
    addLookup("key of another section", QByteArray("[A]\nk=\"1\"\n[B]\n"), "B", "k", missing, "");
    addLookup("empty text", QByteArray(), "Options", "file", missing, "");
    addLookup(
        "key before any section", QByteArray("file=\"a\"\n[Options]\n"), "Options", "file", missing, "");
    addLookup(
        "prefix is not the name", QByteArray("[Options]\nfiles=\"a\"\n"), "Options", "file", missing, "");
    addLookup("first of two keys", QByteArray("[S]\nk=\"1\"\nK=\"2\"\n"), "S", "k", found, "1");
    addLookup("first section wins", QByteArray("[S]\nk=\"1\"\n[s]\nk=\"2\"\n"), "s", "k", found, "1");
    // Sections of the same name act as one. The first [S] lacks k, so the search goes on in the
    // later [s] instead of ending as Missing.
    addLookup("second appearance of a section", QByteArray("[S]\na=\"1\"\n[T]\n[s]\nk=\"2\"\n"), "S", "k",
        found, "2");
    // A key with nothing after the equals sign is Found with an empty text, which a caller can
    // tell from a key that does not exist.
    addLookup("empty value", QByteArray("[S]\nk=\n"), "S", "k", found, "");
    addLookup("empty quoted value", QByteArray("[S]\nk=\"\"\n"), "S", "k", found, "");
    addLookup("hand-written spacing", QByteArray("  [ S ]  \n  k  =  v w  \n"), "S", "k", found, "v w");
    addLookup("equals in value", QByteArray("[S]\nk=a=b\n"), "S", "k", found, "a=b");
    addLookup("crlf", QByteArray("[S]\r\nk=\"v\"\r\nj=w\r\n"), "S", "j", found, "w");
    addLookup("crlf quoted", QByteArray("[S]\r\nk=\"v\"\r\n"), "S", "k", found, "v");
    addLookup("cr only", QByteArray("[A]\ra=1\r[S]\rk=\"v\"\rj=w\r"), "S", "j", found, "w");
    addLookup("cr only quoted", QByteArray("[S]\rk=\"v\"\r[T]\rk=2"), "S", "k", found, "v");
    addLookup("cr ends a value", QByteArray("[S]\nk=a\rb=c\n"), "S", "b", found, "c");
    // The first CR ends the header line, and the CR LF after it makes an empty line, which is
    // skipped.
    addLookup("cr before crlf", QByteArray("[S]\r\r\nk=v\r\n"), "S", "k", found, "v");
    addLookup("no final newline", QByteArray("[S]\nk=\"v\""), "S", "k", found, "v");
    addLookup("byte order mark", QByteArray("\xEF\xBB\xBF[S]\nk=v\n"), "S", "k", found, "v");
    addLookup(
        "comments are not keys", QByteArray("[S]\n;k=\"1\"\n#k=\"2\"\n  ; k=3\n"), "S", "k", missing, "");
    addLookup("line without equals", QByteArray("[S]\nk\nk=\"1\"\n"), "S", "k", found, "1");
    // The header's name cannot be decoded, but the line still closes [S]. Otherwise k would be
    // credited to a section it does not stand in.
    addLookup(
        "unreadable header ends the section", QByteArray("[S]\n[S\xFF]\nk=\"1\"\n"), "S", "k", missing, "");
    addLookup("unclosed header ends the section", QByteArray("[S]\n[T\nk=\"1\"\n"), "S", "k", missing, "");
    addLookup("broken quoted value", QByteArray("[S]\nk=\"abc\n"), "S", "k", unreadable, "");
    addLookup("bad escape", QByteArray("[S]\nk=\"\\q\"\n"), "S", "k", unreadable, "");
    addLookup("invalid utf-8 value", QByteArray("[S]\nk=a\xFF\n"), "S", "k", unreadable, "");
    // The first appearance of a key decides even if it is broken. Falling back to the second value
    // would hide the problem and return a text that setValue(), which replaces the first, does not
    // touch.
    addLookup(
        "broken first appearance wins", QByteArray("[S]\nk=\"a\n[s]\nk=\"b\"\n"), "S", "k", unreadable, "");
    addLookup("other key broken", QByteArray("[S]\nj=\"a\nk=\"b\"\nl=\xFF\n"), "S", "k", found, "b");
    // The length is given because the literal contains NUL bytes; without it QByteArray would stop
    // at the first one. Two bytes of mark and eight characters of two bytes make 18.
    addLookup(
        "utf-16 little endian", QByteArray("\xFF\xFE[\0S\0]\0\n\0k\0=\0v\0\n\0", 18), "S", "k", missing, "");
    addLookup(
        "utf-16 big endian", QByteArray("\xFE\xFF\0[\0S\0]\0\n\0k\0=\0v\0\n", 18), "S", "k", missing, "");
    // The mark alone decides: the lines after it are plain ASCII, yet nothing in them is found.
    addLookup("utf-16 byte order mark", QByteArray("\xFF\xFE\n[S]\nk=v\n"), "S", "k", missing, "");
    addLookup("unreadable name is skipped", QByteArray("[S]\n\xFF=\"1\"\nk=\"2\"\n"), "S", "k", found, "2");
}

void TestIniText::findValue()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(Lookup::Status, status);
    QFETCH(QString, value);
    const Lookup result = IniText::findValue(text, section, key);
    QCOMPARE(result.status, status);
    // Compared for every status, so a Missing or Unreadable result must leave the value empty.
    QCOMPARE(result.value, value);
}

void TestIniText::setValue_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("sectionFound");

    addEdit("empty text", QByteArray(), "Options", "file", "a.exe", QByteArray("[Options]\nfile=\"a.exe\"\n"),
        false);
    // The names in the file win over the spelling in the call. A match that respected case would
    // add a second section [MainForm] instead.
    addEdit("replace keeps spelling", QByteArray("[Mainform]\nLeft=\"1\"\n"), "MainForm", "left", "5",
        QByteArray("[Mainform]\nLeft=\"5\"\n"), true);
    // The bytes up to the start of the value stay, including the indent and the blank after the
    // equals sign. The blanks after the old value go with it.
    addEdit("replace keeps the rest of the line's start", QByteArray("[S]\n  k = v  \nz=1\n"), "S", "k", "w",
        QByteArray("[S]\n  k = \"w\"\nz=1\n"), true);
    addEdit(
        "replace empty value", QByteArray("[S]\nk=\n"), "S", "k", "w", QByteArray("[S]\nk=\"w\"\n"), true);
    addEdit("replace the first of two", QByteArray("[S]\nk=\"1\"\nk=\"2\"\n"), "S", "K", "3",
        QByteArray("[S]\nk=\"3\"\nk=\"2\"\n"), true);
    addEdit("replace in second appearance of the section", QByteArray("[S]\na=\"1\"\n[T]\n[s]\nk=\"2\"\n"),
        "S", "k", "3", QByteArray("[S]\na=\"1\"\n[T]\n[s]\nk=\"3\"\n"), true);
    addEdit("replace a broken value", QByteArray("[S]\nk=\"abc\nj=1\n"), "S", "k", "ok",
        QByteArray("[S]\nk=\"ok\"\nj=1\n"), true);
    // A new key goes behind the last key line and not to the end of the section, so the empty line
    // and the comment about B stay next to [B].
    addEdit("add after the last key of the section", QByteArray("[A]\na=1\n\n; about B\n[B]\nb=2\n"), "A",
        "new", "x", QByteArray("[A]\na=1\nnew=\"x\"\n\n; about B\n[B]\nb=2\n"), true);
    // An existing key is replaced where it stands, even in a later appearance of the section, but
    // a new one goes into the first appearance.
    addEdit("add to the first appearance of the section", QByteArray("[A]\na=1\n[B]\n[a]\nc=3\n"), "a", "new",
        "x", QByteArray("[A]\na=1\nnew=\"x\"\n[B]\n[a]\nc=3\n"), true);
    addEdit("add to a section without keys", QByteArray("[A]\n; nothing yet\n[B]\n"), "A", "k", "v",
        QByteArray("[A]\nk=\"v\"\n; nothing yet\n[B]\n"), true);
    addEdit("add section at the end", QByteArray("; mine\n[A]\na=1\n"), "B", "k", "v",
        QByteArray("; mine\n[A]\na=1\n[B]\nk=\"v\"\n"), false);
    addEdit("crlf add key", QByteArray("[A]\r\na=1\r\n[B]\r\n"), "A", "k", "v",
        QByteArray("[A]\r\na=1\r\nk=\"v\"\r\n[B]\r\n"), true);
    addEdit("crlf add section", QByteArray("[A]\r\na=1\r\n"), "B", "k", "v",
        QByteArray("[A]\r\na=1\r\n[B]\r\nk=\"v\"\r\n"), false);
    addEdit("crlf replace", QByteArray("[A]\r\nk=1\r\nb=2"), "A", "k", "v",
        QByteArray("[A]\r\nk=\"v\"\r\nb=2"), true);
    addEdit("cr only add key", QByteArray("[A]\ra=1\r[B]\r"), "A", "k", "v",
        QByteArray("[A]\ra=1\rk=\"v\"\r[B]\r"), true);
    addEdit("cr only add section", QByteArray("; mine\r[A]\ra=1\r"), "Options", "k", "v",
        QByteArray("; mine\r[A]\ra=1\r[Options]\rk=\"v\"\r"), false);
    addEdit("cr only replace", QByteArray("[Options]\rfile=\"a\"\rdir=\"b\""), "options", "FILE", "c",
        QByteArray("[Options]\rfile=\"c\"\rdir=\"b\""), true);
    // The old last line first gets the line end it lacked, and the new line then ends the text
    // without one, as before.
    addEdit("cr only, no final line end", QByteArray("[A]\rk=1"), "A", "j", "v",
        QByteArray("[A]\rk=1\rj=\"v\""), true);
    // New lines take the ending of the first line, here CR, although the line just before them
    // ends in LF. That line keeps its own ending.
    addEdit("first line's ending wins", QByteArray("[A]\rk=1\n"), "B", "j", "v",
        QByteArray("[A]\rk=1\n[B]\rj=\"v\"\r"), false);
    addEdit("no final newline, replace last", QByteArray("[A]\nk=1"), "A", "k", "v",
        QByteArray("[A]\nk=\"v\""), true);
    addEdit("no final newline, add to last section", QByteArray("[A]\nk=1"), "A", "j", "v",
        QByteArray("[A]\nk=1\nj=\"v\""), true);
    addEdit("no final newline, add to header only", QByteArray("[A]"), "A", "j", "v",
        QByteArray("[A]\nj=\"v\""), true);
    addEdit("no final newline, add section", QByteArray("[A]\nk=1"), "B", "j", "v",
        QByteArray("[A]\nk=1\n[B]\nj=\"v\""), false);
    addEdit("no final newline, crlf", QByteArray("[A]\r\nk=1"), "A", "j", "v",
        QByteArray("[A]\r\nk=1\r\nj=\"v\""), true);
    // The line with the unreadable value still counts as a key line, so j follows it. "garbage"
    // has no equals sign and does not count as one.
    addEdit("unreadable lines stay", QByteArray("[A]\nk=\xFF\x01\ngarbage\n\xC3\n"), "A", "j", "v",
        QByteArray("[A]\nk=\xFF\x01\nj=\"v\"\ngarbage\n\xC3\n"), true);
    addEdit("unreadable header is another section", QByteArray("[A\xFF]\nk=1\n"), "A", "k", "v",
        QByteArray("[A\xFF]\nk=1\n[A]\nk=\"v\"\n"), false);
    addEdit("byte order mark stays", QByteArray("\xEF\xBB\xBF[A]\nk=1\n"), "A", "k", "v",
        QByteArray("\xEF\xBB\xBF[A]\nk=\"v\"\n"), true);
    addEdit("escapes written", QByteArray(), "S", "k", "a\"b\\c\nd\te\x01",
        QByteArray("[S]\nk=\"a\\\"b\\\\c\\nd\\te\\x01\"\n"), false);
    addEdit("non-ascii names", QByteArray(), "Ä", "ü", "ß", QByteArray("[\xC3\x84]\n\xC3\xBC=\"\xC3\x9F\"\n"),
        false);
}

void TestIniText::setValue()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    QFETCH(bool, sectionFound);
    const auto edit = IniText::setValue(before, section, key, value);
    QVERIFY(edit.text.has_value());
    QCOMPARE(*edit.text, after);
    // Tells whether the section was there before the edit, and says nothing about the key: adding
    // a new key to an existing section gives true.
    QCOMPARE(edit.sectionFound, sectionFound);
}

// These edits would produce text that does not read back as what was asked for, so setValue() must
// return no text. The sectionFound column is still checked: rows that name S in the plain text
// expect true, the others false.
void TestIniText::setValueRefusesWhatCannotBeWritten_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("sectionFound");

    const QByteArray existing("[S]\nk=1\n");
    const QString loneSurrogate(QChar(0xD800));
    QTest::newRow("unpaired surrogate value") << existing << "S"
                                              << "k" << loneSurrogate << true;
    // Both halves of a pair are present but in the wrong order, so counting surrogates would not
    // be enough to detect it.
    QTest::newRow("reversed surrogates") << existing << "S"
                                         << "k" << (QChar(0xDC00) + QString(QChar(0xD800))) << true;
    QTest::newRow("empty key") << existing << "S"
                               << ""
                               << "v" << true;
    // The line would be split at its first equals sign and read back as key "a" with a value
    // starting at "b".
    QTest::newRow("key with equals") << existing << "S"
                                     << "a=b"
                                     << "v" << true;
    QTest::newRow("key like a header") << existing << "S"
                                       << "[k"
                                       << "v" << true;
    QTest::newRow("key like a comment") << existing << "S"
                                        << ";k"
                                        << "v" << true;
    QTest::newRow("key like a hash comment") << existing << "S"
                                             << "#k"
                                             << "v" << true;
    // Blanks around a name are dropped on reading, so this key would come back as "k2" and not be
    // found under the name it was written with.
    QTest::newRow("key with leading blank") << existing << "S"
                                            << " k2"
                                            << "v" << true;
    QTest::newRow("key with trailing blank") << existing << "S"
                                             << "k2 "
                                             << "v" << true;
    QTest::newRow("key with newline") << existing << "S"
                                      << "k\nj"
                                      << "v" << true;
    QTest::newRow("key with unpaired surrogate") << existing << "S" << loneSurrogate << "v" << true;
    // Written out, this name would make two lines, the second looking like a header of its own.
    QTest::newRow("section with newline") << existing << "T\n[U"
                                          << "k"
                                          << "v" << false;
    QTest::newRow("section with leading blank") << existing << " T"
                                                << "k"
                                                << "v" << false;
    QTest::newRow("section with control character") << existing << "T\x7f"
                                                    << "k"
                                                    << "v" << false;
    // A UTF-16 file holds no section a UTF-8 line could be added to.
    const QByteArray utf16("\xFF\xFE[\0S\0]\0\n\0k\0=\0\x31\0\n\0", 18);
    QTest::newRow("utf-16 little endian") << utf16 << "S"
                                          << "k"
                                          << "v" << false;
    QTest::newRow("utf-16 big endian") << QByteArray("\xFE\xFF\0[\0S\0]", 8) << "S"
                                       << "k"
                                       << "v" << false;
    // A first line with a NUL byte at an even place, read as UTF-8 while the line after
    // it starts with one at an odd place: a key line added between them would make the
    // file read as UTF-16, that is not at all.
    const QByteArray nulHeader("[S\0]\n\0\n", 7);
    // The NULs stand at offsets 2 and 5. The key line would go in at offset 5, right after the
    // first line, and push the second NUL away from it. The section name needs its explicit length
    // 2, or it would end before its NUL and not match the header.
    QTest::newRow("would turn the text utf-16") << nulHeader << QString(QLatin1String("S\0", 2)) << "k"
                                                << "v" << true;
}

void TestIniText::setValueRefusesWhatCannotBeWritten()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, sectionFound);
    const auto edit = IniText::setValue(before, section, key, value);
    QVERIFY(!edit.text.has_value());
    QCOMPARE(edit.sectionFound, sectionFound);
}

void TestIniText::editedInPlace_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("edits"); // section, key, value, ...
    // Three entries make one edit, and the edits of a row build on each other. Here the long value
    // for a moves b and [B] towards the end, and the empty value for b moves [B] back again.
    QTest::newRow("values grow and shrink")
        << QByteArray("[A]\na=1\nb=2\n[B]\nc=3\n")
        << QStringList { "A", "a", "a much longer value", "A", "b", "", "B", "c", "x", "a", "A", "y" };
    // Inserting into the first [A] moves both later sections. The edit of c then has to hit the
    // second appearance at its new place, and the last edit replaces the key that the first one
    // added.
    QTest::newRow("keys added to the first appearance, read in the second")
        << QByteArray("[A]\na=1\n[B]\nb=2\n[a]\nc=3\n")
        << QStringList { "A", "new", "1", "a", "c", "4", "B", "new", "2", "A", "new2", "3", "A", "new", "5" };
    QTest::newRow("sections added to a text without a final line end") << QByteArray(
        "[A]\nk=1") << QStringList { "C", "k", "1", "C", "j", "2", "A", "j", "3", "D", "x", "4" };
    QTest::newRow("cr only with a byte order mark")
        << QByteArray("\xEF\xBB\xBF[A]\rk=1\r[B]\r")
        << QStringList { "A", "j", "1", "B", "k", "2", "A", "k", "3", "b", "K", "" };
    QTest::newRow("empty text") << QByteArray()
                                << QStringList { "S", "k", "1", "S", "k", "22", "T", "a", "b", "S", "j",
                                       "3" };
}

// Compares two ways to the same result. One Parsed object lives through all edits of the row and
// adjusts its index, while the expected text is built by separate setValue() calls and parsed anew
// after each edit.
void TestIniText::editedInPlace()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, edits);
    // Together these cover the names used in the rows. Add the names of a new row here, or its
    // keys are not compared between the kept and the fresh index.
    const QStringList sections { "A", "a", "B", "C", "D", "S", "T" };
    const QStringList keys { "a", "b", "c", "j", "k", "new", "new2", "x" };
    IniText::Parsed kept(text);
    QByteArray expected = text;
    for (qsizetype i = 0; i + 2 < edits.size(); i += 3) {
        // Asked before the edit, so that the edit has to move the index of every section.
        for (const QString& section : sections)
            (void)kept.find(section, keys.front());
        // The change is computed from the current text and applied at once. One computed before
        // another edit would refer to places that have since moved.
        kept.apply(kept.change(edits[i], edits[i + 1], edits[i + 2]));
        // The result is dereferenced directly, so the rows may hold only edits that setValue()
        // accepts.
        expected = *IniText::setValue(expected, edits[i], edits[i + 1], edits[i + 2]).text;
        QCOMPARE(kept.text(), expected);
        // Equal texts are not enough: a stale index could still point to wrong places in the right
        // text. An index built from scratch is the yardstick for each lookup below.
        const IniText::Parsed fresh(expected);
        for (const QString& section : sections) {
            for (const QString& key : keys) {
                const Lookup a = kept.find(section, key);
                const Lookup b = fresh.find(section, key);
                // The edit number counts from 0, so i = 6 is reported as edit 2, the third one.
                QVERIFY2(a.status == b.status && a.value == b.value,
                    qPrintable(QStringLiteral("%1 %2 after edit %3").arg(section, key).arg(i / 3)));
            }
        }
    }
}

void TestIniText::utf16WithoutByteOrderMark_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("utf16");
    // As iconv -t UTF-16LE and -t UTF-16BE write it: no byte order mark.
    QTest::newRow("little endian") << QByteArray("[\0O\0]\0\n\0k\0=\0v\0\n\0", 16) << true;
    QTest::newRow("big endian") << QByteArray("\0[\0O\0]\0\n\0k\0=\0v\0\n", 16) << true;
    // The first line is just the byte 0A, and the NUL that gives the encoding away comes after it.
    // Looking at the bytes up to the line feed alone would miss it.
    QTest::newRow("little endian, empty first line") << QByteArray("\n\0[\0O\0]\0", 8) << true;
    QTest::newRow("big endian, crlf first line") << QByteArray("\0\r\0\n\0[", 6) << true;
    QTest::newRow("utf-8") << QByteArray("[O]\nk=v\n") << false;
    // The first line is plain ASCII, so the NULs at offsets 6 and 7 on the second line do not
    // change the verdict.
    QTest::newRow("utf-8, NUL on a later line") << QByteArray("[O]\nk=\0\0v\n", 10) << false;
    // UTF-16 with ASCII characters has its NULs at even places or at odd ones. Here they are at 0
    // and 1, which fits neither byte order.
    QTest::newRow("NULs at both places") << QByteArray("\0\0[O]\n", 6) << false;
    QTest::newRow("one byte") << QByteArray("[") << false;
}

void TestIniText::utf16WithoutByteOrderMark()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, utf16);
    QCOMPARE(IniText::isUtf16(text), utf16);
    // The free function and the parsed text must agree, since callers can ask either.
    QCOMPARE(IniText::Parsed(text).isUtf16(), utf16);
    // A UTF-16 text holds nothing and takes no UTF-8 line.
    QCOMPARE(IniText::setValue(text, u"O", u"k", u"w").text.has_value(), !utf16);
}

void TestIniText::utf8Validation_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::newRow("ascii") << QByteArray("abc") << true;
    QTest::newRow("two bytes") << QByteArray("\xC3\xA9") << true;
    QTest::newRow("three bytes") << QByteArray("\xE6\x97\xA5") << true;
    QTest::newRow("four bytes") << QByteArray("\xF0\x9F\x95\xB0") << true;
    // U+10FFFF, the last code point there is. The row "above the range" is the next value,
    // U+110000.
    QTest::newRow("largest") << QByteArray("\xF4\x8F\xBF\xBF") << true;
    QTest::newRow("lone continuation") << QByteArray("\x80") << false;
    QTest::newRow("truncated") << QByteArray("\xE6\x97") << false;
    // Decodes to 2F, a slash, in two bytes where one is enough. UTF-8 allows only the shortest
    // form, so this and the three-byte variant below are invalid.
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << false;
    QTest::newRow("overlong three bytes") << QByteArray("\xE0\x80\xAF") << false;
    // The bytes would give U+D800, half of a surrogate pair, which UTF-8 may not encode. It is the
    // reading side of the rule that makes setValue() refuse such a value.
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
    QTest::newRow("above the range") << QByteArray("\xF4\x90\x80\x80") << false;
    QTest::newRow("five-byte lead") << QByteArray("\xF8\x88\x80\x80\x80") << false;
    QTest::newRow("ff") << QByteArray("\xFF") << false;
}

void TestIniText::utf8Validation()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QCOMPARE(IniText::isValidUtf8(bytes), valid);
}

// Provides main() with a QCoreApplication, so the tests need no display. The moc output is
// included after it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestIniText)
#include "tst_initext.moc"
