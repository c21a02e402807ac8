// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <QObject>
#include <QString>
#include <qt_windows.h>

class QWinEventNotifier;

// One running Solvane per settings store, as on Linux: the first to start on a store
// holds a named mutex of the session ("Local\Solvane-<hash of the store's name>"); a later
// one finds it taken and signals the holder's named event, which asks the holder to show
// its clock window. The system frees both when the holder ends, also when it is killed.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        // This process holds the store and answers later ones.
        First,
        // The running instance was asked to show its window; this one should end.
        HandedOver,
        // Another holds the store but did not answer in time; this one should end too.
        NoAnswer,
        // No named objects could be made: this process runs unguarded.
        Unguarded,
    };

    explicit SingleInstance(const QString& storeName, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the store's mutex or hands over to its holder; retries for a while when the
    // holder is only starting.
    Claim claim();

    // The named objects' name without its suffix.
    QString basePath() const { return m_basePath; }

    // How long claim() tries before it gives up.
    static constexpr int ClaimMsecs = 5000;

Q_SIGNALS:
    // A later instance on this store asked to see the clock window.
    void showRequested();

private:
    QString m_basePath;
    HANDLE m_mutex = nullptr;
    HANDLE m_showEvent = nullptr;
    QWinEventNotifier* m_notifier = nullptr;
};
