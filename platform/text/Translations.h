// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <functional>
#include <QByteArray>
#include <QStringList>

// Reads one environment variable; empty when it is unset.
using EnvironmentReader = std::function<QByteArray(const char*)>;

// The languages the user wants the program's texts in, most wanted first, read as
// desktop programs read them: the messages locale is the first set of LC_ALL, LC_MESSAGES
// and LANG; LANGUAGE (a colon-separated list) comes before it, unless that locale is C
// or POSIX, which keep every program in English. Codesets and modifiers are dropped
// ("de_DE.UTF-8@euro" gives "de_DE"). Where none of the four is set, as on Windows, the
// system's display languages count (BCP 47 names, "de-DE" giving "de_DE").
QStringList messageLanguages(const EnvironmentReader& environment, const QStringList& systemLanguages = {});
// From the process's environment and QLocale::system().uiLanguages().
QStringList messageLanguages();

// Installs the translation of Solvane's texts and Qt's own (the standard buttons) for the
// first of the languages that has one; English, the texts' own language, ends the search.
// Replaces what an earlier call installed; an empty list leaves every text in English.
// Returns the language installed, or an empty text for English.
QString installTranslations(const QStringList& languages);
