// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "app/Tick.h"
#include "platform/Errors.h"
#include "platform/text/TimeFormat.h"
#include "settings/Schedule.h"

#include <QTest>

// Checks the small text and time functions behind the start time and the clock. Each slot ending
// in _data fills a table of named rows, and the slot without that ending runs once per row and
// fetches its cells by column name, so names and types in the two must agree. The tests keep no
// state between rows. Several slots bear the name of the free function they call.
class TestTick : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startTimeReached_data();
    void startTimeReached();
    void minutesAreConvertedOnlyWhenHoursAreEqual();
    void quotedParameters_data();
    void quotedParameters();
    void padStartTimeText_data();
    void padStartTimeText();
    void programLine_data();
    void programLine();
    void clockText_data();
    void clockText();
    void timeSeparator_data();
    void timeSeparator();
};

void TestTick::startTimeReached_data()
{
    QTest::addColumn<QTime>("clock");
    QTest::addColumn<QString>("hour");
    QTest::addColumn<QString>("minute");
    QTest::addColumn<bool>("reached");

    const QString h = QStringLiteral("07"), m = QStringLiteral("30");
    // These rows pin the reach of the start time to one whole minute: 07:30:00 up to 07:30:59
    // count, one second earlier or later does not.
    QTest::newRow("07:29:59") << QTime(7, 29, 59) << h << m << false;
    QTest::newRow("07:30:00") << QTime(7, 30, 0) << h << m << true;
    QTest::newRow("07:30:59") << QTime(7, 30, 59) << h << m << true;
    QTest::newRow("07:31:00") << QTime(7, 31, 0) << h << m << false;
    QTest::newRow("other hour") << QTime(8, 30, 0) << h << m << false;
    // The texts are compared as numbers, not letter by letter: "7", " 7" and "$07" all give 7, and
    // the hexadecimal "0x1E" gives 16 + 14 = 30.
    QTest::newRow("hour 7") << QTime(7, 30, 0) << "7" << m << true;
    QTest::newRow("hour blank 7") << QTime(7, 30, 0) << " 7" << m << true;
    QTest::newRow("hour $07") << QTime(7, 30, 0) << "$07" << m << true;
    QTest::newRow("minute 0x1E") << QTime(7, 30, 0) << h << "0x1E" << true;
    QTest::newRow("midnight") << QTime(0, 0, 0) << "0"
                              << "0" << true;
    // Numbers out of range do not wrap round: 24 is not hour 0, -1 is not hour 23, and 07:60 does
    // not become 08:00.
    QTest::newRow("hour 24 at 00") << QTime(0, 30, 0) << "24" << m << false;
    QTest::newRow("hour -1 at 23") << QTime(23, 30, 0) << "-1" << m << false;
    QTest::newRow("minute 60 at 08:00") << QTime(8, 0, 0) << h << "60" << false;
}

void TestTick::startTimeReached()
{
    QFETCH(QTime, clock);
    QFETCH(QString, hour);
    QFETCH(QString, minute);
    QFETCH(bool, reached);
    // The leading :: is needed, since inside the class the plain name finds the slot, which takes
    // no arguments.
    QCOMPARE(::startTimeReached(clock, StartTimeText(hour), StartTimeText(minute)), reached);
}

void TestTick::minutesAreConvertedOnlyWhenHoursAreEqual()
{
    // A bad minute raises nothing while the hours differ, and raises within the start hour.
    const StartTimeText badMinute(QStringLiteral("abc"));
    // Hour 8 differs from 7, so the answer is false before "abc" is ever converted.
    QCOMPARE(::startTimeReached(QTime(8, 30), StartTimeText("07"), badMinute), false);
    QVERIFY_THROWS_EXCEPTION(ConvertError, ::startTimeReached(QTime(7, 30), StartTimeText("07"), badMinute));
    // The start hour is converted first, so its error wins over a bad minute.
    try {
        ::startTimeReached(QTime(7, 30), StartTimeText("x"), badMinute);
        // Reached only when nothing was thrown; without it a call that raises no error would pass
        // unnoticed.
        QFAIL("no error");
    } catch (const ConvertError& e) {
        QCOMPARE(e.message(), QStringLiteral("'x' is not a valid integer value"));
    }
}

void TestTick::quotedParameters_data()
{
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("text");
    // Empty parameters still give a pair of quotes, never an empty text.
    QTest::newRow("empty") << ""
                           << "\"\"";
    QTest::newRow("a b") << "a b"
                         << "\"a b\"";
    // Inner quotes are neither doubled nor escaped; the text just gains one quote at each end.
    QTest::newRow("quotes kept inside") << "say \"hi\""
                                        << "\"say \"hi\"\"";
}

void TestTick::quotedParameters()
{
    QFETCH(QString, params);
    QFETCH(QString, text);
    QCOMPARE(::quotedParameters(params), text);
}

void TestTick::padStartTimeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("padded");
    QTest::newRow("one digit") << "7"
                               << "07";
    QTest::newRow("two digits") << "07"
                                << "07";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("three digits") << "123"
                                  << "123";
    // Padding goes by length alone: a text of exactly one character gets a leading 0, digit or
    // not, and other lengths stay as they are.
    QTest::newRow("one letter") << "x"
                                << "0x";
}

void TestTick::padStartTimeText()
{
    QFETCH(QString, text);
    QFETCH(QString, padded);
    QCOMPARE(::padStartTimeText(text), padded);
}

void TestTick::programLine_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QString>("line");
    QTest::newRow("file and parameters") << "notepad.exe"
                                         << "a.txt"
                                         << "notepad.exe a.txt";
    // The blank between the two parts is written even when there are no parameters, so the line
    // ends in a blank, and two empty parts give a single blank.
    QTest::newRow("nothing stored") << "Click to set up program"
                                    << ""
                                    << "Click to set up program ";
    QTest::newRow("both empty") << ""
                                << ""
                                << " ";
}

void TestTick::programLine()
{
    QFETCH(QString, file);
    QFETCH(QString, parameters);
    QFETCH(QString, line);
    QCOMPARE(::programLine(file, parameters), line);
}

void TestTick::clockText_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("text");
    QTest::newRow("morning") << QTime(7, 5, 9) << QChar(':') << "07:05:09";
    QTest::newRow("afternoon is 24-hour") << QTime(19, 30, 0) << QChar(':') << "19:30:00";
    QTest::newRow("midnight") << QTime(0, 0, 0) << QChar(':') << "00:00:00";
    QTest::newRow("full stop") << QTime(7, 30, 0) << QChar('.') << "07.30.00";
}

void TestTick::clockText()
{
    QFETCH(QTime, time);
    QFETCH(QChar, separator);
    QFETCH(QString, text);
    QCOMPARE(formatClockText(time, separator), text);
    // Three fields of two digits and two separators make eight characters, whatever the hour.
    QCOMPARE(text.size(), 8);
}

void TestTick::timeSeparator_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QChar>("separator");
    QTest::newRow("C") << "C" << QChar(':');
    QTest::newRow("en_US, 12-hour format") << "en_US" << QChar(':');
    QTest::newRow("de_DE") << "de_DE" << QChar(':');
    QTest::newRow("fi_FI") << "fi_FI" << QChar('.');
    // Letters quoted in the locale's time format are not taken for the separator, so the result
    // here is a colon and not the h.
    QTest::newRow("fr_CA, a quoted h between hour and minute") << "fr_CA.UTF-8" << QChar(':');
}

void TestTick::timeSeparator()
{
    QFETCH(QString, locale);
    QFETCH(QChar, separator);
    QCOMPARE(::timeSeparator(QLocale(locale)), separator);
}

// This main creates no GUI application, so the test runs without a display.
QTEST_GUILESS_MAIN(TestTick)
#include "tst_tick.moc"
