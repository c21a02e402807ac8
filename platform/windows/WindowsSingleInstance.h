// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include "platform/SingleInstance.h"

#include <QString>
#include <qt_windows.h>

class QWinEventNotifier;

// One running Solvane per settings store, on Windows: the first to start on a store
// holds a named mutex of the session ("Local\Solvane-<hash of the store's name>"); a later
// one finds it taken and signals the holder's named event, which asks the holder to show
// its clock window. The system frees both when the holder ends, also when it is killed.
// Where no named objects can be made, it runs unguarded.
class WindowsSingleInstance : public SingleInstance {
    Q_OBJECT
public:
    explicit WindowsSingleInstance(const QString& storeName, QObject* parent = nullptr);
    ~WindowsSingleInstance() override;

    // Takes the store's mutex or hands over to its holder.
    Claim claim() override;

private:
    HANDLE m_mutex = nullptr;
    HANDLE m_showEvent = nullptr;
    QWinEventNotifier* m_notifier = nullptr;
};
