// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/Errors.h"
#include "platform/text/WholeNumber.h"

#include <QTest>

// Checks that a text becomes a whole number, or is refused, through parseWholeNumber and strToInt.
// Qt Test runs a _data slot before the slot it is named after, then calls that slot once for each
// row. The parse rows say whether a result must exist and which number it holds; the strToInt rows
// are refused texts, whose exception must carry the text in its message.
class TestWholeNumber : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void strToIntRaisesTheConversionError_data();
    void strToIntRaisesTheConversionError();
};

void TestWholeNumber::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");

    QTest::newRow("digits") << "42" << true << 42;
    QTest::newRow("leading zero") << "07" << true << 7;
    QTest::newRow("leading blanks") << "  42" << true << 42;
    QTest::newRow("blank then seven") << " 7" << true << 7;
    QTest::newRow("plus") << "+5" << true << 5;
    QTest::newRow("minus") << "-4" << true << -4;
    // Written as a subtraction because 2147483648 does not fit an int, so its literal would have a
    // wider type before the minus is applied.
    QTest::newRow("smallest") << "-2147483648" << true << int(-2147483647 - 1);
    QTest::newRow("largest") << "2147483647" << true << 2147483647;
    // The dollar sign makes the digits hexadecimal: 7 * 16 + 8 = 120, where a decimal reading
    // would give 78.
    QTest::newRow("dollar 78") << "$78" << true << 120;
    QTest::newRow("dollar 07") << "$07" << true << 7;
    QTest::newRow("x") << "x1f" << true << 31;
    QTest::newRow("X") << "XFF" << true << 255;
    QTest::newRow("0x") << "0x7FFFFFFF" << true << 2147483647;
    QTest::newRow("0X lower digits") << "0Xff" << true << 255;
    // Eight hex digits are a 32-bit pattern, not a magnitude: FFFFFFFF is -1 here, though the
    // decimal 4294967295 would be out of range.
    QTest::newRow("hex pattern -1") << "$FFFFFFFF" << true << -1;
    QTest::newRow("hex pattern smallest") << "$80000000" << true << int(-2147483647 - 1);
    QTest::newRow("blanks then hex") << "  $10" << true << 16;

    // From here on the texts are refused. The 0 just fills the column, as parse() does not compare
    // it.
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("blanks only") << "   " << false << 0;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("trailing blank") << "7 " << false << 0;
    QTest::newRow("lone minus") << "-" << false << 0;
    QTest::newRow("lone plus") << "+" << false << 0;
    // One past either end of int; the "huge" row does not fit 64 bits either, so a wider
    // intermediate type alone would not catch it.
    QTest::newRow("too large") << "2147483648" << false << 0;
    QTest::newRow("too small") << "-2147483649" << false << 0;
    QTest::newRow("huge") << "99999999999999999999" << false << 0;
    QTest::newRow("lone dollar") << "$" << false << 0;
    QTest::newRow("lone 0x") << "0x" << false << 0;
    QTest::newRow("hex too wide") << "$100000000" << false << 0;
    QTest::newRow("signed hex") << "-$10" << false << 0;
    QTest::newRow("hex then garbage") << "$1g" << false << 0;
    QTest::newRow("tab before") << "\t7" << false << 0;
    QTest::newRow("inner blank") << "1 2" << false << 0;
    QTest::newRow("sign then blank") << "- 1" << false << 0;
    QTest::newRow("decimal point") << "1.0" << false << 0;
    // Unicode counts these two as decimal digits (one and seven), so a test like QChar::isDigit
    // would let them in.
    QTest::newRow("arabic-indic digit") << QString::fromUtf8("\u0661") << false << 0;
    QTest::newRow("fullwidth digit") << QString::fromUtf8("\uFF17") << false << 0;
}

void TestWholeNumber::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    const auto result = parseWholeNumber(text);
    // A failed QCOMPARE returns from the slot, so the dereference below is not reached with an
    // empty result.
    QCOMPARE(result.has_value(), valid);
    if (valid)
        QCOMPARE(*result, value);
}

void TestWholeNumber::strToIntRaisesTheConversionError_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("letters") << "abc";
    QTest::newRow("empty") << "";
    QTest::newRow("trailing blank") << "7 ";
    // The refused text must come out as it is, even where it looks like the message's own
    // placeholder.
    QTest::newRow("placeholder-like") << "%1";
}

void TestWholeNumber::strToIntRaisesTheConversionError()
{
    QFETCH(QString, text);
    try {
        strToInt(text);
        // Reached when strToInt returns normally; without it a call that raises nothing would
        // pass.
        QFAIL("no error raised");
    } catch (const ConvertError& e) {
        QCOMPARE(e.message(), QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
}

QTEST_GUILESS_MAIN(TestWholeNumber)
#include "tst_wholenumber.moc"
