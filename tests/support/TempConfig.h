// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "ScopedEnvironment.h"

// Points XDG_CONFIG_HOME at a fresh temporary directory for the lifetime of the
// object, so no test touches the real user's settings.
class TempConfig {
public:
    TempConfig();
    ~TempConfig();

    bool isValid() const { return m_dir.isValid(); }
    QString dir() const { return m_dir.path(); }
    // Points XDG_CONFIG_HOME elsewhere (e.g. below dir()) until the object ends.
    void pointAt(const QString& configHome);
    // The store file, $XDG_CONFIG_HOME/quorvel.ini.
    QString storePath() const;

    QByteArray readStore() const;
    void writeStore(const QByteArray& bytes) const;

    // Every file and directory below the directory, hidden ones included, with its size
    // (-1 for a directory), sorted.
    static QStringList listing(const QString& dir);

private:
    QTemporaryDir m_dir;
    ScopedEnvironment m_environment;
};
