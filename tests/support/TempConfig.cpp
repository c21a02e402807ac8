// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "TempConfig.h"

#include <QFile>

TempConfig::TempConfig()
    : m_environment("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path()))
{
}

TempConfig::~TempConfig() = default;

void TempConfig::pointAt(const QString& configHome)
{
    m_environment.set(QFile::encodeName(configHome));
}

QString TempConfig::storePath() const
{
    return m_dir.path() + QLatin1String("/quorvel.ini");
}

QByteArray TempConfig::readStore() const
{
    QFile file(storePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void TempConfig::writeStore(const QByteArray& bytes) const
{
    QFile file(storePath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}
