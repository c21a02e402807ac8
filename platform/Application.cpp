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

QString currentExceptionText()
{
    try {
        throw;
    } catch (const SolvaneError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QCoreApplication::translate("Application", "Unknown error");
    }
}

void reportError(const QString& text, ReportedTexts* reportedBefore)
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
    platform().reportError(text);
    openReports.removeOne(text);
}

void reportCurrentException(ReportedTexts* reportedBefore)
{
    reportError(currentExceptionText(), reportedBefore);
}

void initApplication()
{
    // The forms' pictures are compiled into this static library; a reference here links them in.
    Q_INIT_RESOURCE(resources);
    QCoreApplication::setApplicationName(QString::fromLatin1(ApplicationTitle));
    QCoreApplication::setApplicationVersion(QStringLiteral(SOLVANE_VERSION));
    // The display name is left unset: it then is the application name, and window titles
    // stay as given ("Options"), without " — Solvane" appended by the platform.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.solvane"));
    // The stored layouts name "MS Sans Serif"; here it is drawn with a font the install puts
    // on the machine. Liberation Sans is about as wide, so the captions fit their boxes.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
        { QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans") });
    installControlAccessibility();
    // Form1 ends the application explicitly; hiding it to the tray or closing the About
    // window must not.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}
