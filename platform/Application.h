// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <QApplication>
#include <QSet>
#include <QString>
#include <utility>

// The application object: title "Solvane", and the default error report for every
// exception that leaves an event handler. The application runs on after a report.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// The text of the exception being handled, as shown in the user's language, and as
// standard error has it (English); call only inside a catch block.
QString currentExceptionText();
QString currentExceptionLine();

// Texts that a source whose error recurs by itself has reported already.
using ReportedTexts = QSet<QString>;

// The default error report, and the one rule against repeating it. A text is not shown
// while a report of the same text is still open: ticks and other messages go on under
// the box and may raise the same error again. A source whose error recurs by itself (the
// tick, every second) passes its memory of what it has reported, and then each distinct
// text is shown once for the life of that memory.
// The line is what standard error gets when it differs from the text (see Platform).
void reportError(
    const QString& text, ReportedTexts* reportedBefore = nullptr, const QString& line = QString());

// Hands the exception being handled to the default error report, with the memory of
// reportError(); call only inside a catch block.
void reportCurrentException(ReportedTexts* reportedBefore = nullptr);

// Runs a step whose error must not stop the steps after it: an exception goes to the
// default error report (with the memory of reportError()) and the caller goes on.
template <typename Step> void runReported(Step&& step, ReportedTexts* reportedBefore = nullptr)
{
    try {
        std::forward<Step>(step)();
    } catch (...) {
        reportCurrentException(reportedBefore);
    }
}

// Sets the application's title and fonts; Application does this itself, tests that use
// a plain QApplication call it.
void initApplication();

inline constexpr const char* ApplicationTitle = "Solvane";
// The desktop entry's name without ".desktop", set by the build: the Wayland app id and the
// notifications' desktop-entry hint.
inline constexpr const char* ApplicationId = SOLVANE_APP_ID;
