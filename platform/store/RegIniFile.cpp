// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

// What the file store and the registry store share: the reads over each one's readValue,
// the integer write over its WriteString, and the error texts.
#include "platform/store/RegIniFile.h"

#include "platform/Errors.h"
#include "platform/text/WholeNumber.h"

QString TRegIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    return readValue(section, key).value_or(defaultValue);
}

qint32 TRegIniFile::ReadInteger(const QString& section, const QString& key, qint32 defaultValue) const
{
    if (const auto text = readValue(section, key))
        return parseWholeNumber(*text).value_or(defaultValue);
    return defaultValue;
}

void TRegIniFile::WriteInteger(const QString& section, const QString& key, qint32 value)
{
    WriteString(section, key, QString::number(value));
}

StoreError TRegIniFile::invalidDataType(const QString& key)
{
    return StoreError(QStringLiteral("Invalid data type for '%1'").arg(key));
}

StoreError TRegIniFile::failedToCreateKey(const QString& section)
{
    return StoreError(QStringLiteral("Failed to create key %1").arg(section));
}

StoreError TRegIniFile::failedToSetData(const QString& key)
{
    return StoreError(QStringLiteral("Failed to set data for '%1'").arg(key));
}
