// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "StoreRoom.h"

#include "TempConfig.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>

struct StoreRoom::Data {
    TempConfig config;
};

StoreRoom::StoreRoom()
    : m_data(std::make_unique<Data>())
{
}

// The file of the name in a temporary XDG_CONFIG_HOME, a fresh one for each room.
StoreRoom::StoreRoom(const QString& name)
    : m_data(std::make_unique<Data>())
{
    Q_ASSERT(name == QLatin1String("quorvel.ini"));
}

StoreRoom::~StoreRoom() = default;

QString StoreRoom::name() const
{
    return QStringLiteral("quorvel.ini");
}

bool StoreRoom::exists() const
{
    return QFileInfo::exists(m_data->config.storePath());
}

bool StoreRoom::hasSection(const QString& section) const
{
    const QString text = QString::fromUtf8(m_data->config.readStore());
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.trimmed().compare(QLatin1Char('[') + section + QLatin1Char(']'), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList StoreRoom::names() const
{
    QStringList names;
    QString section;
    const QString text = QString::fromUtf8(m_data->config.readStore());
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2);
            names << section;
        } else if (!line.startsWith(QLatin1Char(';')) && !line.startsWith(QLatin1Char('#'))
            && line.contains(QLatin1Char('='))) {
            names << section + QLatin1Char('/') + line.section(QLatin1Char('='), 0, 0).trimmed();
        }
    }
    names.sort();
    return names;
}

void StoreRoom::remove() const
{
    QFile::remove(m_data->config.storePath());
}

namespace {

// The lines of a file that hold a value that cannot be read, by kind.
const QHash<QString, QByteArray>& unreadableLines()
{
    static const QHash<QString, QByteArray> lines {
        { QStringLiteral("unterminated quoted string"), "=\"unterminated" },
        { QStringLiteral("unknown escape"), "=\"bad \\q escape\"" },
        { QStringLiteral("invalid utf-8"), "=\xC3\x28" },
        { QStringLiteral("text after the closing quote"), "=\"7\" 8" },
    };
    return lines;
}

}

QStringList StoreRoom::unreadableKinds()
{
    QStringList kinds = unreadableLines().keys();
    kinds.sort();
    return kinds;
}

void StoreRoom::putUnreadable(const QString& section, const QString& key, const QString& kind) const
{
    Q_ASSERT(unreadableLines().contains(kind));
    QByteArray text = m_data->config.readStore();
    text += '[' + section.toUtf8() + "]\n" + key.toUtf8() + unreadableLines().value(kind) + '\n';
    m_data->config.writeStore(text);
}

QString StoreRoom::dump() const
{
    // A lock or a temporary file left behind by a read shows too.
    QStringList entries;
    const QString dir = m_data->config.dir();
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        entries << QDir(dir).relativeFilePath(it.filePath()) + QLatin1Char(' ')
                + QString::number(it.fileInfo().isDir() ? -1 : it.fileInfo().size());
    }
    entries.sort();
    return entries.join(QLatin1Char('\n')) + QLatin1Char('\n')
        + QString::fromUtf8(m_data->config.readStore());
}
