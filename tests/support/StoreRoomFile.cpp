// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "StoreRoom.h"

#include "TempConfig.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QRandomGenerator>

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

// 300 bytes of noise on one line, the same in every run.
QByteArray garbage()
{
    QRandomGenerator random(12);
    QByteArray bytes;
    while (bytes.size() < 300) {
        const char c = char(random.bounded(256));
        if (c != '\n')
            bytes += c;
    }
    return bytes;
}

// The lines of a file that hold a value that cannot be read, by kind, the usual one first.
const QList<QPair<QString, QByteArray>>& unreadableLines()
{
    static const QList<QPair<QString, QByteArray>> lines {
        { QStringLiteral("unterminated quoted string"), "=\"/usr/bin/true 12" },
        { QStringLiteral("unknown escape"), "=\"bad \\q escape\"" },
        { QStringLiteral("invalid utf-8"), "=\"ab\xff\xfe\xc0\x80z\"" },
        { QStringLiteral("text after the closing quote"), "=\"7\" 8" },
        { QStringLiteral("garbage"), '=' + garbage() },
    };
    return lines;
}

}

QStringList StoreRoom::unreadableKinds()
{
    QStringList kinds;
    for (const auto& [kind, line] : unreadableLines())
        kinds << kind;
    return kinds;
}

void StoreRoom::putUnreadable(const QString& section, const QString& key, const QString& kind) const
{
    const qsizetype index = unreadableKinds().indexOf(kind);
    Q_ASSERT(index >= 0);
    // The store writes the value's line where it belongs, then the line gets its broken text.
    const QByteArray placeholder = "=\"solvane-unreadable-placeholder\"";
    write(section, key, QString::fromLatin1(placeholder.sliced(2).chopped(1)));
    QByteArray text = m_data->config.readStore();
    text.replace(placeholder, unreadableLines().at(index).second);
    m_data->config.writeStore(text);
}

QString StoreRoom::dump() const
{
    // A lock or a temporary file left behind by a read shows too.
    const QStringList entries = TempConfig::listing(m_data->config.dir());
    return entries.join(QLatin1Char('\n')) + QLatin1Char('\n')
        + QString::fromUtf8(m_data->config.readStore());
}
