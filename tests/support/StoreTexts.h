// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <QString>
#include <QTest>

// The texts a store must keep exactly, as the rows of a column "value": the store's
// contract reads each back, the file's own test sees that each stays on one line.
inline void addTextsAStoreKeeps()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks around") << QStringLiteral("  a b  ");
    QTest::newRow("only blanks") << QStringLiteral("   ");
    QTest::newRow("quotes") << QStringLiteral("\"x\" \"");
    QTest::newRow("ini syntax") << QStringLiteral("[Options]\nfile=\"y\"");
    QTest::newRow("comment characters") << QStringLiteral("; # =");
    QTest::newRow("windows path") << QStringLiteral("C:\\Program Files\\a.exe\\");
    QTest::newRow("environment reference") << QStringLiteral("%SystemRoot%\\notepad.exe");
    QTest::newRow("escape look-alikes") << QStringLiteral("\\x41\\n\\\"");
    QTest::newRow("line endings") << QStringLiteral("a\nb\r\nc\r");
    QTest::newRow("tabs") << QStringLiteral("\ta\t");
    QTest::newRow("controls") << (QString(QChar(0)) + QChar(0x07) + QChar(0x1B) + QChar(0x7F) + QChar(0x85));
    QTest::newRow("non-ascii") << QStringLiteral("Ärger, 日本語, \U0001F570");
    QTest::newRow("byte order mark first") << (QString(QChar(0xFEFF)) + QStringLiteral("x"));
}
