// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "StoreRoom.h"

#include "TempConfig.h"

#include <QFile>
#include <QFileInfo>

struct StoreRoom::Data {
    TempConfig config;
};

StoreRoom::StoreRoom()
    : m_data(std::make_unique<Data>())
{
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

void StoreRoom::putUnreadable(const QString& section, const QString& key) const
{
    QByteArray text = m_data->config.readStore();
    text += '[' + section.toUtf8() + "]\n" + key.toUtf8() + "=\"\\q\"\n";
    m_data->config.writeStore(text);
}

QString StoreRoom::dump() const
{
    const QString path = m_data->config.storePath();
    if (!QFileInfo::exists(path))
        return QStringLiteral("<no file>");
    return QString::fromUtf8(m_data->config.readStore());
}
