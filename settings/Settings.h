// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include "platform/store/RegIniFile.h"

#include <QLatin1String>
#include <QString>

// The one settings store of the application, created and freed by the clock window.
extern TRegIniFile* Settings;

// Every section and key of the store, and each reader's default. Some writers spell a
// name in another letter case than its readers; the store compares names without
// regard to case, so both spellings name one value.
namespace settings {

inline constexpr QLatin1String StoreName { "quorvel.ini" };

namespace section {
inline constexpr QLatin1String Options { "Options" };
inline constexpr QLatin1String MainForm { "MainForm" }; // read at start-up
inline constexpr QLatin1String MainFormWrite { "Mainform" }; // written by the close picture
inline constexpr QLatin1String OptionsForm { "OptionsForm" }; // read at dialog creation
inline constexpr QLatin1String OptionsFormWrite { "Optionsform" }; // written at dialog close
}

namespace key {
inline constexpr QLatin1String File { "file" };
inline constexpr QLatin1String Params { "params" };
inline constexpr QLatin1String Dir { "dir" };
inline constexpr QLatin1String Hour { "hour" };
inline constexpr QLatin1String Min { "min" };
inline constexpr QLatin1String TextColor { "TextColor" };
inline constexpr QLatin1String BackColor { "BackColor" };
inline constexpr QLatin1String SkinDir { "skindir" };
inline constexpr QLatin1String Top { "top" }; // read
inline constexpr QLatin1String Left { "left" }; // read
inline constexpr QLatin1String TopWrite { "Top" };
inline constexpr QLatin1String LeftWrite { "Left" };
}

// Defaults, per reader: start-up (clock window), launch (tick), dialog (Options dialog).
namespace defaults {
inline constexpr QLatin1String FileCaption { "Click to set up program" };
inline constexpr QLatin1String ParamsCaption { "" };
inline constexpr QLatin1String HourStartup { "07" };
inline constexpr QLatin1String MinStartup { "00" };
inline constexpr int MainFormTop = 0;
inline constexpr int MainFormLeft = 0;
inline constexpr QLatin1String TextColor { "Lime" };
inline constexpr QLatin1String BackColor { "Black" };

inline constexpr QLatin1String DirLaunch { "" };
inline constexpr QLatin1String ParamsLaunch { "" };
inline constexpr QLatin1String FileLaunch { "" };

inline constexpr QLatin1String HourDialog { "7" };
inline constexpr QLatin1String MinDialog { "0" };
inline constexpr int OptionsFormTop = 0;
inline constexpr int OptionsFormLeft = 0;
inline constexpr QLatin1String DirDialog { "/" };
inline constexpr QLatin1String FileDialog { "" };
inline constexpr QLatin1String ParamsDialog { "" };
}

// The default skin directory: the program directory followed by "skins/default" when
// that directory exists, else "skins/default" in the installed data directory.
QString defaultSkinDirectory();

// The skin directory as stored, or the default; read afresh at every call.
QString SkinDirectory();

}
