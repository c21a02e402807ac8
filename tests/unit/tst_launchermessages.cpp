// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/linux/LauncherMessages.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>
#include <QTest>

// Checks that launcher messages survive encoding into length-prefixed frames and being taken off a
// byte buffer again. Helper functions build messages of the various kinds, and the round-trip rows
// pass them through encodeLauncherMessage and takeLauncherMessage. Two further tests feed the
// reader partial and adjoining frames, where an incomplete message must give no result without
// counting as broken. The last test bypasses the encoder: it hands over frames written by hand
// that the reader must refuse and flag as broken.
Q_DECLARE_METATYPE(LauncherMessage)

namespace {

using Kind = LauncherMessage::Kind;

LauncherMessage request(const QString& file, const QString& parameters, const QString& directory,
    const QByteArrayList& environment = { "PATH=/usr/bin" }, const QString& summary = QStringLiteral("S"))
{
    LauncherMessage message;
    message.kind = Kind::Request;
    message.id = 7;
    message.file = file;
    message.parameters = parameters;
    message.directory = directory;
    message.environment = environment;
    message.failureSummary = summary;
    return message;
}

// Starts from a full request and changes the kind and the instant, so a Prepare message carries
// the request's fields with "at" in addition.
LauncherMessage prepared(qint64 at)
{
    LauncherMessage message = request("/usr/bin/prog", "\"a b\"", "/home/u");
    message.kind = Kind::Prepare;
    message.at = at;
    return message;
}

LauncherMessage answer(quint32 id, const QString& failure)
{
    LauncherMessage message;
    message.kind = Kind::Answer;
    message.id = id;
    message.failure = failure;
    return message;
}

LauncherMessage receipt(Kind kind, quint32 id)
{
    LauncherMessage message;
    message.kind = kind;
    message.id = id;
    return message;
}

// A frame around a payload written field by field, as a broken or foreign peer might.
template <typename Write> QByteArray framed(Write write)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    // Pinned because QDataStream otherwise writes in the default format of the Qt it is built
    // with, and these bytes must stay the same.
    out.setVersion(QDataStream::Qt_6_0);
    write(out);
    // May stay uninitialized: the big-endian quint32 written next fills the four bytes.
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian(quint32(payload.size()), frame.data());
    return frame + payload;
}

// A length with no payload behind it, for a frame that has to be judged by its length alone.
QByteArray lengthOnly(quint32 length)
{
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian(length, frame.data());
    return frame;
}

}

class TestLauncherMessages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void arrivesInPieces();
    void followsAnother();
    void brokenStream_data();
    void brokenStream();
};

void TestLauncherMessages::roundTrip_data()
{
    QTest::addColumn<LauncherMessage>("message");

    QTest::newRow("plain request") << request("/usr/bin/prog", "\"a b\"", "/home/u");
    QTest::newRow("empty fields") << request("", "", "", {}, "");
    QTest::newRow("null fields") << request(QString(), QString(), QString(), {}, QString());
    // Null and empty alternate here, and the environment holds one empty entry, as opposed to the
    // empty lists of the rows above.
    QTest::newRow("empty and null apart") << request(QString(), "", QString(), { "" }, "");
    QTest::newRow("newlines") << request("a\nb", "\"x\ny\"", "/d\n/e", { "V=a\nb" }, "line one\nline two");
    QTest::newRow("carriage return and tab") << request("a\r\tb", "\t", "/\r");
    // The explicit sizes keep what follows the NUL: "V=a", NUL and "b" make 5 bytes, where a size
    // found by searching for the terminator would be 3.
    QTest::newRow("NUL inside") << request(QString::fromUtf16(u"a\0b", 3), QString::fromUtf16(u"\"\0\"", 3),
        QString::fromUtf16(u"/\0", 2), { QByteArray("V=a\0b", 5) });
    QTest::newRow("quotes and backslashes")
        << request("C:\\x \"y\"", "\"say \\\"hi\\\"\"\"\"", "\\\\srv\\share");
    QTest::newRow("non-ASCII") << request(QString::fromUtf8("/home/jürgen/日本/🎵 play"),
        QString::fromUtf8("\"Größe ½\""), QString::fromUtf8("/tmp/ĳ"), { QByteArray("LANG=de_DE.UTF-8") },
        QString::fromUtf8("Solvane konnte das Programm nicht starten"));
    // Unpaired halves have no valid UTF-8 form, so a detour through UTF-8 would replace them; they
    // survive as plain UTF-16 units.
    QTest::newRow("lone surrogate") << request(QString(QChar(0xd800)), QString(QChar(0xdfff)), "/");
    // The bytes 0xff 0xfe are not valid UTF-8, so the entries must travel as bytes and not as
    // text. Entries with no "=", no value or no name must also pass unchanged.
    QTest::newRow("environment as bytes") << request("p", "\"\"", "",
        { QByteArray("A=\xff\xfe", 4), QByteArray("NOEQUALS"), QByteArray("B="), QByteArray("=C") });
    // In UTF-16 the first text alone takes 140000 bytes, more than a 16-bit length could hold, and
    // the environment adds 500 * 200 = 100000. LauncherMessageMaxBytes must leave room for such a
    // message.
    QTest::newRow("long texts") << request(QString(70000, u'x'), QString(5000, u'"'), QString(4096, u'/'),
        QByteArrayList(500, QByteArray(200, 'e')));
    QTest::newRow("answer: opened") << answer(1, QString());
    // The id is the largest a quint32 holds, so a narrower or signed field on the way would show.
    QTest::newRow("answer: failure") << answer(
        4294967295u, QString::fromUtf8("cannot open \"/x\n\": no such file — ünïcode"));
    QTest::newRow("taken") << receipt(Kind::Taken, 3);
    QTest::newRow("abandoned") << receipt(Kind::Abandoned, 0);
    QTest::newRow("prepare") << prepared(1797672000000);
    QTest::newRow("prepare before the epoch") << prepared(-1);
    QTest::newRow("cancel") << receipt(Kind::Cancel, 9);
}

void TestLauncherMessages::roundTrip()
{
    QFETCH(LauncherMessage, message);
    QByteArray stream = encodeLauncherMessage(message);
    // Starts out true, so the check below proves that a successful take clears it.
    bool broken = true;
    const std::optional<LauncherMessage> read = takeLauncherMessage(&stream, &broken);
    QVERIFY(!broken);
    QVERIFY(read);
    QCOMPARE(read->kind, message.kind);
    QCOMPARE(read->id, message.id);
    QCOMPARE(read->file, message.file);
    // QString compares null and empty as equal, so the comparison above would not notice one
    // turning into the other.
    QCOMPARE(read->file.isNull(), message.file.isNull());
    QCOMPARE(read->parameters, message.parameters);
    QCOMPARE(read->parameters.isNull(), message.parameters.isNull());
    QCOMPARE(read->directory, message.directory);
    QCOMPARE(read->directory.isNull(), message.directory.isNull());
    QCOMPARE(read->environment, message.environment);
    QCOMPARE(read->failureSummary, message.failureSummary);
    QCOMPARE(read->failure, message.failure);
    QCOMPARE(read->at, message.at);
    QVERIFY(*read == message);
    QVERIFY(stream.isEmpty());
}

// A stream read in whatever pieces it comes: nothing until the message is whole.
void TestLauncherMessages::arrivesInPieces()
{
    const LauncherMessage message = request(QString::fromUtf8("/ü\n"), "\"a\"", "/w", { "X=1", "Y=2" });
    const QByteArray encoded = encodeLauncherMessage(message);
    QByteArray received;
    // The take comes before the append, so the reader sees every length from 0 to one byte short
    // of the whole.
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        bool broken = true;
        QVERIFY(!takeLauncherMessage(&received, &broken));
        QVERIFY(!broken);
        received.append(encoded.at(i));
    }
    bool broken = true;
    const std::optional<LauncherMessage> read = takeLauncherMessage(&received, &broken);
    QVERIFY(!broken);
    QVERIFY(read && *read == message);
    QVERIFY(received.isEmpty());
}

// Messages back to back come off one at a time, the rest left for the next.
void TestLauncherMessages::followsAnother()
{
    const LauncherMessage first = answer(1, QStringLiteral("cannot open \"a\": no such file"));
    const LauncherMessage second = receipt(Kind::Taken, 1);
    const LauncherMessage third = request("b", "\"\"", "");
    const QByteArray thirdEncoded = encodeLauncherMessage(third);
    // Nine bytes are the 4 of the length, 1 of the kind and 4 of the id in the layout the
    // hand-written frames use, so the third message breaks off before its first text.
    QByteArray received = encodeLauncherMessage(first) + encodeLauncherMessage(second) + thirdEncoded.left(9);
    bool broken = true;
    QVERIFY(takeLauncherMessage(&received, &broken) == first);
    QVERIFY(takeLauncherMessage(&received, &broken) == second);
    // The partial third message must stay in the buffer untouched, since its remaining bytes are
    // appended to it below.
    QVERIFY(!takeLauncherMessage(&received, &broken));
    QVERIFY(!broken);
    received += thirdEncoded.mid(9);
    QVERIFY(takeLauncherMessage(&received, &broken) == third);
    QVERIFY(!broken);
    QVERIFY(received.isEmpty());
}

void TestLauncherMessages::brokenStream_data()
{
    QTest::addColumn<QByteArray>("received");

    // One past the limit must be refused at once; waiting for the payload would leave the reader
    // stuck on a message it can never accept.
    QTest::newRow("length beyond any message") << lengthOnly(LauncherMessageMaxBytes + 1);
    QTest::newRow("unknown kind") << framed([](QDataStream& out) { out << quint8(9) << quint32(1); });
    QTest::newRow("kind zero") << framed([](QDataStream& out) { out << quint8(0) << quint32(1); });
    QTest::newRow("empty frame") << framed([](QDataStream&) {});
    // The frame's length is right and its 5 bytes are all there, so the lack shows up only while
    // reading the fields. It must count as broken, not as a message still arriving.
    QTest::newRow("answer without its text")
        << framed([](QDataStream& out) { out << quint8(2) << quint32(1); });
    QTest::newRow("request cut short")
        << framed([](QDataStream& out) { out << quint8(1) << quint32(1) << QStringLiteral("file"); });
    // The environment count of 0 and the summary are in place, so the payload ends exactly where
    // the instant should begin.
    QTest::newRow("prepare without its instant") << framed([](QDataStream& out) {
        out << quint8(5) << quint32(1) << QStringLiteral("f") << QStringLiteral("p") << QStringLiteral("d")
            << quint32(0) << QStringLiteral("s");
    });
    // The payload is 6 bytes where kind and id take 5; the reader must insist on using up the
    // whole frame.
    QTest::newRow("byte left over") << framed(
        [](QDataStream& out) { out << quint8(3) << quint32(1) << quint8(0); });
    // A text's length counts bytes, two per UTF-16 unit. The 3 bytes announced are present, so the
    // odd length is what makes this wrong.
    QTest::newRow("text of odd length") << framed([](QDataStream& out) {
        out << quint8(2) << quint32(1) << quint32(3) << quint8(0) << quint8(0) << quint8(0);
    });
    // 0x7ffffffe is even, so it passes as a byte length of UTF-16, but no byte of the text
    // follows.
    QTest::newRow("text longer than the frame")
        << framed([](QDataStream& out) { out << quint8(2) << quint32(1) << quint32(0x7ffffffe); });
    // The count claims 4294967295 entries with none behind it, so it must not be taken as a size
    // to reserve before reading.
    QTest::newRow("environment count beyond the frame") << framed([](QDataStream& out) {
        out << quint8(1) << quint32(1) << QString() << QString() << QString() << quint32(0xffffffff);
    });
}

void TestLauncherMessages::brokenStream()
{
    QFETCH(QByteArray, received);
    // Starts out false, the reverse of the tests above, so that the reader has to set it.
    bool broken = false;
    QVERIFY(!takeLauncherMessage(&received, &broken));
    QVERIFY(broken);
}

QTEST_APPLESS_MAIN(TestLauncherMessages)
#include "tst_launchermessages.moc"
