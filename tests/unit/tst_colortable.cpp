// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/Errors.h"
#include "platform/text/ColorTable.h"

#include <QGuiApplication>
#include <QPalette>
#include <QTest>

// Checks stringToColor, which turns a name with the prefix "cl" into a QColor, over fixed colours,
// palette-backed colours, clNone and texts it must reject with a ConvertError. A slot ending in
// _data fills a table, and Qt Test then runs the slot of the same name without that ending once
// per row, where QFETCH reads the columns back by name. The palette belongs to the whole
// application, so the slot that replaces it keeps the original and puts it back.
class TestColorTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void basicColors_data();
    void basicColors();
    void letterCaseIsIgnored_data();
    void letterCaseIsIgnored();
    void systemColorsFollowThePalette_data();
    void systemColorsFollowThePalette();
    void systemColorsAreReadAtEachCall();
    void noneIsTransparent();
    void otherTextsRaise_data();
    void otherTextsRaise();
};

void TestColorTable::basicColors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");

    // A half-strength channel is 128 and a full one 255, so clOlive is 128, 128, 0 and clYellow
    // 255, 255, 0. Note that clGreen is the dark green; 0, 255, 0 is clLime.
    QTest::newRow("Black") << "clBlack" << 0 << 0 << 0;
    QTest::newRow("Maroon") << "clMaroon" << 128 << 0 << 0;
    QTest::newRow("Green") << "clGreen" << 0 << 128 << 0;
    QTest::newRow("Olive") << "clOlive" << 128 << 128 << 0;
    QTest::newRow("Navy") << "clNavy" << 0 << 0 << 128;
    QTest::newRow("Purple") << "clPurple" << 128 << 0 << 128;
    QTest::newRow("Teal") << "clTeal" << 0 << 128 << 128;
    QTest::newRow("Gray") << "clGray" << 128 << 128 << 128;
    QTest::newRow("Silver") << "clSilver" << 192 << 192 << 192;
    QTest::newRow("Red") << "clRed" << 255 << 0 << 0;
    QTest::newRow("Lime") << "clLime" << 0 << 255 << 0;
    QTest::newRow("Yellow") << "clYellow" << 255 << 255 << 0;
    QTest::newRow("Blue") << "clBlue" << 0 << 0 << 255;
    QTest::newRow("Fuchsia") << "clFuchsia" << 255 << 0 << 255;
    QTest::newRow("Aqua") << "clAqua" << 0 << 255 << 255;
    QTest::newRow("White") << "clWhite" << 255 << 255 << 255;
}

void TestColorTable::basicColors()
{
    QFETCH(QString, text);
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    const QColor color = stringToColor(text);
    QCOMPARE(color.red(), red);
    QCOMPARE(color.green(), green);
    QCOMPARE(color.blue(), blue);
    // The table has no alpha column, as a basic colour must be fully opaque.
    QCOMPARE(color.alpha(), 255);
}

void TestColorTable::letterCaseIsIgnored_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("canonical");

    QTest::newRow("small letters") << "cllime"
                                   << "clLime";
    QTest::newRow("capitals") << "clLIME"
                              << "clLime";
    QTest::newRow("capital prefix") << "CLLIME"
                                    << "clLime";
    QTest::newRow("mixed") << "cLfUcHsIa"
                           << "clFuchsia";
    QTest::newRow("system colour") << "CLBTNFACE"
                                   << "clBtnFace";
    QTest::newRow("digit in name") << "cl3ddkshadow"
                                   << "cl3DDkShadow";
    QTest::newRow("none") << "clnone"
                          << "clNone";
}

void TestColorTable::letterCaseIsIgnored()
{
    QFETCH(QString, text);
    QFETCH(QString, canonical);
    // Comparing with the canonical spelling instead of fixed numbers lets system colours share
    // this table, whatever palette is in use.
    QCOMPARE(stringToColor(text), stringToColor(canonical));
}

void TestColorTable::systemColorsFollowThePalette_data()
{
    QTest::addColumn<QString>("text");
    // The enum values travel through the table as int and are cast back to QPalette types where
    // the expected colour is read.
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("role");

    QTest::newRow("BtnFace") << "clBtnFace" << int(QPalette::Active) << int(QPalette::Button);
    // clWindow is the background of text fields, QPalette::Base, and not QPalette::Window;
    // clWindowText likewise pairs with Text, not with QPalette::WindowText.
    QTest::newRow("Window") << "clWindow" << int(QPalette::Active) << int(QPalette::Base);
    QTest::newRow("WindowText") << "clWindowText" << int(QPalette::Active) << int(QPalette::Text);
    QTest::newRow("Highlight") << "clHighlight" << int(QPalette::Active) << int(QPalette::Highlight);
    QTest::newRow("HighlightText") << "clHighlightText" << int(QPalette::Active)
                                   << int(QPalette::HighlightedText);
    QTest::newRow("BtnText") << "clBtnText" << int(QPalette::Active) << int(QPalette::ButtonText);
    // The one row from the Disabled group: grey text is the Text role as disabled widgets show it.
    QTest::newRow("GrayText") << "clGrayText" << int(QPalette::Disabled) << int(QPalette::Text);
    QTest::newRow("InfoBk") << "clInfoBk" << int(QPalette::Active) << int(QPalette::ToolTipBase);
    QTest::newRow("InfoText") << "clInfoText" << int(QPalette::Active) << int(QPalette::ToolTipText);
}

void TestColorTable::systemColorsFollowThePalette()
{
    QFETCH(QString, text);
    QFETCH(int, group);
    QFETCH(int, role);
    const QColor expected
        = QGuiApplication::palette().color(QPalette::ColorGroup(group), QPalette::ColorRole(role));
    QCOMPARE(stringToColor(text), expected);
}

// Every system colour converts, and follows a palette change made after start-up.
void TestColorTable::systemColorsAreReadAtEachCall()
{
    const QStringList names { "ScrollBar", "Background", "ActiveCaption", "InactiveCaption", "Menu", "Window",
        "WindowFrame", "MenuText", "WindowText", "CaptionText", "ActiveBorder", "InactiveBorder",
        "AppWorkSpace", "Highlight", "HighlightText", "BtnFace", "BtnShadow", "GrayText", "BtnText",
        "InactiveCaptionText", "BtnHighlight", "3DDkShadow", "3DLight", "InfoText", "InfoBk" };
    // Guards the list itself: a name lost in an edit would otherwise go untested without a
    // failure.
    QCOMPARE(names.size(), 25);

    const QPalette original = QGuiApplication::palette();
    QPalette changed(QColor(12, 34, 56));
    // Set for all colour groups, so the value expected below is exactly 1, 2, 3 whichever group
    // the lookup reads.
    changed.setColor(QPalette::All, QPalette::Button, QColor(1, 2, 3));
    QGuiApplication::setPalette(changed);
    for (const QString& name : names) {
        const QColor color = stringToColor(QStringLiteral("cl") + name);
        QVERIFY2(color.isValid(), qPrintable(name));
        QCOMPARE(color.alpha(), 255);
    }
    // Together with the check after the restore, this fails if a colour is remembered from an
    // earlier call: the same name must give 1, 2, 3 now and the original button colour afterwards.
    QCOMPARE(stringToColor(QStringLiteral("clBtnFace")), QColor(1, 2, 3));
    QGuiApplication::setPalette(original);
    QCOMPARE(stringToColor(QStringLiteral("clBtnFace")), original.color(QPalette::Active, QPalette::Button));
}

void TestColorTable::noneIsTransparent()
{
    const QColor none = stringToColor(QStringLiteral("clNone"));
    // Qt::transparent is black with alpha 0, so clNone differs from clBlack in its alpha alone.
    QCOMPARE(none, QColor(Qt::transparent));
    QCOMPARE(none.alpha(), 0);
}

void TestColorTable::otherTextsRaise_data()
{
    QTest::addColumn<QString>("text");

    // Once one prefix is taken off, "clLime" is left, which must not count as a name again.
    QTest::newRow("cl twice") << "clclLime";
    QTest::newRow("blank before name") << "cl Lime";
    QTest::newRow("blank after name") << "clLime ";
    QTest::newRow("empty name") << "cl";
    QTest::newRow("empty text") << "";
    QTest::newRow("unknown word") << "clfoo";
    QTest::newRow("name without prefix") << "Lime";
    // This row and the next require a match of the whole name, neither a part of it nor a longer
    // word.
    QTest::newRow("prefix of a name") << "clLim";
    QTest::newRow("name plus letter") << "clLimes";
    QTest::newRow("number") << "cl255";
    QTest::newRow("plain number") << "255";
    QTest::newRow("html form") << "#00ff00";
    // QColor itself knows "orange", so this row would fail if unknown names were handed on to Qt's
    // own colour parser.
    QTest::newRow("colour name of Qt") << "clorange";
    // Unicode lower-casing turns U+212A into a plain k, which would make this text clBlack;
    // ignoring case must not reach that far.
    QTest::newRow("kelvin sign for k") << QString::fromUtf8("clBlac\u212A");
    QTest::newRow("dotted capital I") << QString::fromUtf8("clWh\u0130te");
    // The explicit length of 8 bytes keeps the NUL and the x after it. Without it the text would
    // end at the NUL and be the valid clLime.
    QTest::newRow("nul inside") << QString::fromUtf8("clLime\0x", 8);
}

void TestColorTable::otherTextsRaise()
{
    QFETCH(QString, text);
    try {
        stringToColor(text);
        // Reached only when the call above returns; QFAIL records the failure and leaves the slot.
        QFAIL("no error raised");
    } catch (const ConvertError& error) {
        // The message must quote the rejected text unchanged, so "clfoo" gives "'clfoo' is not a
        // valid integer value", and the row with a NUL must keep what follows it.
        QCOMPARE(error.message(), QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
}

QTEST_MAIN(TestColorTable)
#include "tst_colortable.moc"
