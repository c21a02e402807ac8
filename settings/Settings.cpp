// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "settings/Settings.h"

#include "platform/Platform.h"

#include <QDir>
#include <QFileInfo>

TRegIniFile* Settings = nullptr;

namespace settings {

QString defaultSkinDirectory()
{
    // Beside the program in the build tree (and wherever skins/ was put beside it);
    // otherwise in the data directory of the install, <prefix>/share/solvane.
    const QString programDirectory = platform().programDirectory();
    const QString beside = programDirectory + QLatin1String("skins/default");
    if (QFileInfo(beside).isDir())
        return beside;
    return QDir::cleanPath(programDirectory + QLatin1String(SOLVANE_DATA_FROM_PROGRAM "/skins/default"));
}

QString SkinDirectory()
{
    return Settings->ReadString(section::Options, key::SkinDir, defaultSkinDirectory());
}

}
