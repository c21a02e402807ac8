#pragma once

#include "ManualSecondTicker.h"
#include "platform/Platform.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>

// The platform double of the tests: an injected clock and a ticker that ticks when told
// to, and recorders in place of the shell and the error report, so that no test starts a
// program or waits on a box.
class RecordingPlatform : public Platform {
public:
    struct Launch {
        QString file;
        QString parameters;
        QString directory;
        int showCommand = 0;
    };

    QDateTime currentDateTime() const override { return now; }
    SecondTicker* createSecondTicker(QObject* parent) override
    {
        ticker = new ManualSecondTicker(parent);
        return ticker;
    }
    void shellExecute(const QString& file, const QString& parameters, const QString& directory,
                      int showCommand) override
    {
        launches.append({ file, parameters, directory, showCommand });
    }
    void reportError(const QString& text) override
    {
        errors.append(text);
        if (onReport)
            onReport(text);
    }
    QString programDirectory() const override { return programDir; }
    bool systemTrayAvailable() const override { return trayAvailable; }

    QDateTime now;
    // The ticker made last (the clock window's Timer1).
    QPointer<ManualSecondTicker> ticker;
    QString programDir;
    // Whether the tests' desktop has a tray; Image2Click shows its icon only then.
    bool trayAvailable = true;
    QList<Launch> launches;
    QStringList errors;
    // Runs while an error is "shown", as the application goes on handling messages under a real box.
    std::function<void(const QString&)> onReport;
};

// Installs a RecordingPlatform for the lifetime of the object and gives it back.
class ScopedRecordingPlatform {
public:
    ScopedRecordingPlatform();
    ~ScopedRecordingPlatform();
    RecordingPlatform* operator->() const { return m_recorder; }
    RecordingPlatform& operator*() const { return *m_recorder; }

private:
    RecordingPlatform* m_recorder;
    std::unique_ptr<Platform> m_previous;
};
