// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/text/Translations.h"

#include <memory>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Turns the locale settings of the environment, or the system's display languages, into an ordered
// list of names such as "de_DE", and installs the first of them that a translation can be loaded
// for. messageLanguages() makes the list and installTranslations() consumes it. The installed
// translators live in function-local statics, so they outlast the call and the next call can
// remove them. The application object must exist before anything is installed.
QString withoutCodeset(const QString& locale)
{
    QString name = locale.section(QLatin1Char('@'), 0, 0).section(QLatin1Char('.'), 0, 0);
    return name.trimmed();
}

bool isEnglish(const QString& language)
{
    return language == QLatin1String("en") || language.startsWith(QLatin1String("en_"));
}

// The translators installed last, removed before others are installed.
std::unique_ptr<QTranslator>& solvaneTranslator()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

std::unique_ptr<QTranslator>& qtTranslator()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

// Takes the translator out of the application before deleting it; an empty holder passes through
// unchanged, as on the first call.
void removeTranslator(std::unique_ptr<QTranslator>& translator)
{
    if (translator)
        QCoreApplication::removeTranslator(translator.get());
    translator.reset();
}

// Null both when no file loads and when the loaded one holds no messages, so callers need only
// test the pointer.
std::unique_ptr<QTranslator> loaded(const QString& file, const QString& directory)
{
    auto translator = std::make_unique<QTranslator>();
    // The name is tried as given, then without its country ("de_DE", then "de").
    if (!translator->load(file, directory, QStringLiteral("_")) || translator->isEmpty())
        return nullptr;
    return translator;
}

bool isNoLanguage(const QString& locale)
{
    return locale.isEmpty() || locale == QLatin1String("C") || locale == QLatin1String("POSIX");
}

QStringList systemMessageLanguages(const QStringList& systemLanguages)
{
    QStringList languages;
    for (const QString& name : systemLanguages) {
        // Converted before the duplicate test, so "de-DE" and "de_DE" count as one entry.
        const QString language = withoutCodeset(name).replace(QLatin1Char('-'), QLatin1Char('_'));
        if (!isNoLanguage(language) && !languages.contains(language))
            languages << language;
    }
    return languages;
}

}

QStringList messageLanguages(const EnvironmentReader& environment, const QStringList& systemLanguages)
{
    // A variable set to an empty text counts as unset here.
    if (environment("LANGUAGE").isEmpty() && environment("LC_ALL").isEmpty()
        && environment("LC_MESSAGES").isEmpty() && environment("LANG").isEmpty())
        return systemMessageLanguages(systemLanguages);
    QString locale;
    for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        locale = QString::fromLocal8Bit(environment(name));
        if (!locale.isEmpty())
            break;
    }
    const QString messages = withoutCodeset(locale);
    // Also reached when LANGUAGE alone is set: the locale is then empty, and LANGUAGE is not
    // consulted.
    if (isNoLanguage(messages))
        return {};
    QStringList languages;
    for (const QString& part : QString::fromLocal8Bit(environment("LANGUAGE")).split(QLatin1Char(':'))) {
        const QString language = withoutCodeset(part);
        if (!language.isEmpty() && !languages.contains(language))
            languages << language;
    }
    // The locale comes last, as a fallback: LANGUAGE "fr:de" with LANG "de_DE.UTF-8" gives "fr",
    // "de", "de_DE".
    if (!languages.contains(messages))
        languages << messages;
    return languages;
}

QStringList messageLanguages()
{
    return messageLanguages([](const char* name) { return qgetenv(name); }, QLocale::system().uiLanguages());
}

QString installTranslations(const QStringList& languages)
{
    // Done before the search, so a list that is empty or leads to English also undoes an earlier
    // installation.
    removeTranslator(solvaneTranslator());
    removeTranslator(qtTranslator());
    for (const QString& language : languages) {
        if (isEnglish(language))
            return {};
        auto own = loaded(QStringLiteral("solvane_") + language, QStringLiteral(":/i18n"));
        if (!own)
            continue;
        // Moving the holder afterwards leaves the translator at the same address, so the pointer
        // given to the application stays valid.
        QCoreApplication::installTranslator(own.get());
        solvaneTranslator() = std::move(own);
        // Qt's own texts (the standard buttons of the message boxes) where Debian's
        // qt6-translations-l10n is installed; without it they stay in English.
        auto qt = loaded(
            QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        if (qt) {
            QCoreApplication::installTranslator(qt.get());
            qtTranslator() = std::move(qt);
        }
        // The name as asked for, even where a file with a shorter name was loaded: "de_DE" may be
        // served by "solvane_de".
        return language;
    }
    return {};
}
