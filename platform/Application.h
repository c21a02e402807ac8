#pragma once

#include <QApplication>
#include <utility>

// The application object: title "Solvane", and the default error report for every
// exception that leaves an event handler. The application runs on after a report.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// The text of the exception being handled; call only inside a catch block.
QString currentExceptionText();

// Hands the exception being handled to the default error report; call only inside a catch block.
void reportCurrentException();

// Runs a step whose error must not stop the steps after it: an exception goes to the
// default error report and the caller goes on.
template <typename Step>
void runReported(Step&& step)
{
    try {
        std::forward<Step>(step)();
    } catch (...) {
        reportCurrentException();
    }
}

// Sets the application's title and fonts; Application does this itself, tests that use
// a plain QApplication call it.
void initApplication();

inline constexpr const char* ApplicationTitle = "Solvane";
