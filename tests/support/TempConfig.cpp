// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "TempConfig.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

// Sets XDG_CONFIG_HOME to a temporary directory and reads and writes the store there as raw bytes,
// also after pointAt(); m_dir must stay declared before m_environment, which takes its path and is
// destroyed before the directory is removed.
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

// An absent file and an empty one both give an empty array.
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

QStringList TempConfig::listing(const QString& dir)
{
    QStringList entries;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // A file of 12 bytes gives "quorvel.ini 12", a directory "sub -1".
        entries << QDir(dir).relativeFilePath(it.filePath()) + QLatin1Char(' ')
                + QString::number(it.fileInfo().isDir() ? -1 : it.fileInfo().size());
    }
    // The iterator promises no order; sorting lets two listings be compared.
    entries.sort();
    return entries;
}
