#include "settings/Settings.h"

#include "platform/Platform.h"

TRegIniFile* Settings = nullptr;

namespace settings {

QString defaultSkinDirectory()
{
    return platform().programDirectory() + QLatin1String("skins/default");
}

QString SkinDirectory()
{
    return Settings->ReadString(section::Options, key::SkinDir, defaultSkinDirectory());
}

}
