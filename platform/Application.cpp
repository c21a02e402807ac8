// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/Application.h"

#include "platform/Errors.h"
#include "platform/Platform.h"
#include "platform/text/Translations.h"
#include "platform/widgets/ControlAccessible.h"

#include <exception>
#include <QFont>
#include <QStringList>

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
    initApplication();
    // The user's language, before any window is made: the forms translate their texts
    // when they are built.
    installTranslations(messageLanguages());
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportCurrentException();
        return false;
    }
}

namespace {

const char* const UnknownError = QT_TRANSLATE_NOOP("Application", "Unknown error");

// The exception being handled, as shown and as standard error has it.
std::pair<QString, QString> currentExceptionTexts()
{
    try {
        throw;
    } catch (const SolvaneError& e) {
        return { e.message(), e.englishMessage() };
    } catch (const std::exception& e) {
        const QString text = QString::fromLocal8Bit(e.what());
        return { text, text };
    } catch (...) {
        return { QCoreApplication::translate("Application", UnknownError),
            QString::fromLatin1(UnknownError) };
    }
}

}

QString currentExceptionText()
{
    return currentExceptionTexts().first;
}

QString currentExceptionLine()
{
    return currentExceptionTexts().second;
}

void reportError(const QString& text, ReportedTexts* reportedBefore, const QString& line)
{
    static QStringList openReports;
    if (openReports.contains(text))
        return;
    if (reportedBefore) {
        if (reportedBefore->contains(text))
            return;
        reportedBefore->insert(text);
    }
    openReports.append(text);
    platform().reportError(text, line);
    openReports.removeOne(text);
}

void reportCurrentException(ReportedTexts* reportedBefore)
{
    const auto [text, line] = currentExceptionTexts();
    reportError(text, reportedBefore, line);
}

void initApplication()
{
    // The forms' pictures are compiled into this static library; a reference here links them in.
    Q_INIT_RESOURCE(resources);
    QCoreApplication::setApplicationName(QString::fromLatin1(ApplicationTitle));
    QCoreApplication::setApplicationVersion(QStringLiteral(SOLVANE_VERSION));
    // The display name is left unset: it then is the application name, and window titles
    // stay as given ("Options"), without " — Solvane" appended by the platform.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(ApplicationId));
    // The stored layouts name "MS Sans Serif"; here it is drawn with a font the install puts
    // on the machine. Liberation Sans is about as wide, so the captions fit their boxes.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
        { QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans") });
    installControlAccessibility();
    // The clock window ends the application explicitly; hiding it to the tray or closing
    // the About window must not.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}
