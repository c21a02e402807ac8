// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/MessageBoxes.h"

#include "platform/text/ErrorLine.h"

#include <QApplication>
#include <QMessageBox>
#include <QStringList>

namespace {

// A text may carry a value of the user's own, such as a stored path thousands of
// characters long: the box would grow past the screen and hide its button. A long word
// keeps its start and its end in the box; standard error has the whole text.
QString errorBoxText(const QString& text)
{
    constexpr qsizetype LongestWord = 80;
    constexpr qsizetype KeptEachSide = 38;
    QStringList words = text.split(QLatin1Char(' '));
    for (QString& word : words)
        if (word.size() > LongestWord)
            word = word.left(KeptEachSide) + QChar(0x2026) + word.right(KeptEachSide);
    return words.join(QLatin1Char(' '));
}

void writeLine(const QString& text)
{
    writeErrorLine(QCoreApplication::applicationName() + QLatin1String(": ") + text);
}

bool widgetApplication()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

}

void showErrorBox(const QString& text, const QString& line)
{
    writeLine(line.isEmpty() ? text : line);
    if (!widgetApplication())
        return;
    // Whether to show a text again is decided above the platform, by reportError().
    QMessageBox box(
        QMessageBox::Critical, QApplication::applicationDisplayName(), errorBoxText(text), QMessageBox::Ok);
    box.exec();
}

void showMessageBox(const QString& text)
{
    if (!widgetApplication()) {
        writeLine(text);
        return;
    }
    // Without a parent the box is centred on the screen.
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text, QMessageBox::Ok);
    box.exec();
}
