// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "settings/Settings.h"

#include "platform/Platform.h"

#include <QDir>
#include <QFileInfo>

// Reads and writes the settings through one shared store pointer, which must be set before the
// first read or write. A read takes its section and key from a table row; SettingsReader picks the
// default of its own reader and hands it to the store along with the names. text() and integer()
// let errors through, while textOrDefault() and integerOrDefault() report them and go on with the
// default.
TRegIniFile* Settings = nullptr;

namespace SettingsTable {

QString defaultSkinDirectory()
{
    // Beside the program in the build tree (and wherever skins/ was put beside it);
    // otherwise in the data directory of the install, <prefix>/share/solvane.
    const QString programDirectory = platform().programDirectory();
    const QString beside = programDirectory + QLatin1String("skins/default");
    if (QFileInfo(beside).isDir())
        return beside;
    // Returned without a look at whether the directory exists.
    return QDir::cleanPath(programDirectory + QLatin1String(SOLVANE_DATA_FROM_PROGRAM "/skins/default"));
}

QString SkinDirectory()
{
    return SettingsReader(Reader::ClockWindow).text(SkinDir);
}

QString SettingsReader::text(const TextKey& key) const
{
    // The default is worked out before the store is asked, even when a value is stored, so in
    // debug builds a key this reader does not read fails the assertion in defaultText().
    return Settings->ReadString(QLatin1String(key.section), QLatin1String(key.key), defaultText(key));
}

qint32 SettingsReader::integer(const IntegerKey& key) const
{
    Q_ASSERT(key.reader == m_reader);
    return Settings->ReadInteger(QLatin1String(key.section), QLatin1String(key.key), key.defaultValue);
}

QString SettingsReader::textOrDefault(const TextKey& key) const
{
    try {
        return text(key);
    } catch (...) {
        reportCurrentException();
        return defaultText(key);
    }
}

qint32 SettingsReader::integerOrDefault(const IntegerKey& key) const
{
    try {
        return integer(key);
    } catch (...) {
        reportCurrentException();
        return key.defaultValue;
    }
}

QString Default::value() const
{
    // The two marks are tested first: a default that carries one has no text.
    if (m_skinDirectory)
        return defaultSkinDirectory();
    if (m_driveRoot)
        return platform().defaultProgramDirectory();
    return QString(QLatin1String(m_text));
}

QString SettingsReader::defaultText(const TextKey& key) const
{
    // For Hour the clock window gets "07" and the dialog "7"; the launch has NotRead there.
    const Default& value = m_reader == Reader::ClockWindow ? key.clockWindow
        : m_reader == Reader::Launch                       ? key.launch
                                                           : key.dialog;
    Q_ASSERT(value.isRead());
    return value.value();
}

void SettingsReader::reportCurrentException() const
{
    ::reportCurrentException(m_reported);
}

QString readText(const TextKey& key, const QString& defaultValue)
{
    return Settings->ReadString(QLatin1String(key.section), QLatin1String(key.key), defaultValue);
}

void write(const TextKey& key, const QString& value)
{
    Settings->WriteString(QLatin1String(key.section), QLatin1String(key.key), value);
}

void write(const IntegerKey& key, qint32 value)
{
    Settings->WriteInteger(QLatin1String(key.writtenSection), QLatin1String(key.writtenKey), value);
}

}
