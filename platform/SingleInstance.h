// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <QObject>
#include <QString>

// One running Solvane per settings store: the first to start on a store holds it and
// answers later ones, which ask it to show its clock window and end. Each system holds a
// store in its own way (Platform::createSingleInstance); the system frees what a holder
// held when it ends, also when it is killed.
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
        // There is no private place for the guard: this process runs unguarded.
        Unguarded,
    };

    using QObject::QObject;

    // Takes the store or hands over to its holder; retries for a while when the holder is
    // only starting or ending.
    virtual Claim claim() = 0;

    // The name of what guards the store, without its suffix: a path in the runtime
    // directory (Linux), a name of the session's objects (Windows); empty when there is no
    // private place for it.
    QString basePath() const { return m_basePath; }

    // How long claim() tries before it gives up.
    static constexpr int ClaimMsecs = 5000;

Q_SIGNALS:
    // A later instance on this store asked to see the clock window.
    void showRequested();

protected:
    QString m_basePath;
};
