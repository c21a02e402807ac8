// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/text/ColorTable.h"

#include "platform/Errors.h"
#include "platform/text/WholeNumber.h"

#include <array>
#include <QGuiApplication>
#include <QPalette>

namespace {

struct BasicColor {
    const char* name;
    QRgb rgb;
};

// The sixteen basic colours, with the values of the HTML 4.01 colour keywords.
constexpr std::array<BasicColor, 16> BasicColors { {
    { "clBlack", qRgb(0, 0, 0) },
    { "clMaroon", qRgb(128, 0, 0) },
    { "clGreen", qRgb(0, 128, 0) },
    { "clOlive", qRgb(128, 128, 0) },
    { "clNavy", qRgb(0, 0, 128) },
    { "clPurple", qRgb(128, 0, 128) },
    { "clTeal", qRgb(0, 128, 128) },
    { "clGray", qRgb(128, 128, 128) },
    { "clSilver", qRgb(192, 192, 192) },
    { "clRed", qRgb(255, 0, 0) },
    { "clLime", qRgb(0, 255, 0) },
    { "clYellow", qRgb(255, 255, 0) },
    { "clBlue", qRgb(0, 0, 255) },
    { "clFuchsia", qRgb(255, 0, 255) },
    { "clAqua", qRgb(0, 255, 255) },
    { "clWhite", qRgb(255, 255, 255) },
} };

struct SystemColor {
    const char* name;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The Windows system colours have no counterpart here; each takes the palette
// role that paints the same kind of element in a Qt application:
//
//   ScrollBar            Button                scroll bar track
//   Background           Window                desktop; the window ground is nearest
//   ActiveCaption        Highlight             active title bar
//   InactiveCaption      Mid                   inactive title bar, a neutral grey
//   Menu                 Window                menus are drawn on the window ground
//   Window               Base                  ground of edits and lists
//   WindowFrame          Shadow                thin frame lines
//   MenuText             WindowText
//   WindowText           Text                  text on Base
//   CaptionText          HighlightedText       text on ActiveCaption
//   ActiveBorder         Button
//   InactiveBorder       Button
//   AppWorkSpace         Dark                  ground behind documents
//   Highlight            Highlight
//   HighlightText        HighlightedText
//   BtnFace              Button
//   BtnShadow            Dark
//   GrayText             Text, disabled group
//   BtnText              ButtonText
//   InactiveCaptionText  Light                 text on InactiveCaption
//   BtnHighlight         Light
//   3DDkShadow           Shadow
//   3DLight              Midlight
//   InfoText             ToolTipText
//   InfoBk               ToolTipBase
constexpr std::array<SystemColor, 25> SystemColors { {
    { "clScrollBar", QPalette::Active, QPalette::Button },
    { "clBackground", QPalette::Active, QPalette::Window },
    { "clActiveCaption", QPalette::Active, QPalette::Highlight },
    { "clInactiveCaption", QPalette::Active, QPalette::Mid },
    { "clMenu", QPalette::Active, QPalette::Window },
    { "clWindow", QPalette::Active, QPalette::Base },
    { "clWindowFrame", QPalette::Active, QPalette::Shadow },
    { "clMenuText", QPalette::Active, QPalette::WindowText },
    { "clWindowText", QPalette::Active, QPalette::Text },
    { "clCaptionText", QPalette::Active, QPalette::HighlightedText },
    { "clActiveBorder", QPalette::Active, QPalette::Button },
    { "clInactiveBorder", QPalette::Active, QPalette::Button },
    { "clAppWorkSpace", QPalette::Active, QPalette::Dark },
    { "clHighlight", QPalette::Active, QPalette::Highlight },
    { "clHighlightText", QPalette::Active, QPalette::HighlightedText },
    { "clBtnFace", QPalette::Active, QPalette::Button },
    { "clBtnShadow", QPalette::Active, QPalette::Dark },
    { "clGrayText", QPalette::Disabled, QPalette::Text },
    { "clBtnText", QPalette::Active, QPalette::ButtonText },
    { "clInactiveCaptionText", QPalette::Active, QPalette::Light },
    { "clBtnHighlight", QPalette::Active, QPalette::Light },
    { "cl3DDkShadow", QPalette::Active, QPalette::Shadow },
    { "cl3DLight", QPalette::Active, QPalette::Midlight },
    { "clInfoText", QPalette::Active, QPalette::ToolTipText },
    { "clInfoBk", QPalette::Active, QPalette::ToolTipBase },
} };

// Only ASCII letters fold: Unicode case folding would let look-alikes such as
// the Kelvin sign match "k".
bool sameTextAscii(const QString& text, const char* name)
{
    qsizetype i = 0;
    for (; name[i] != '\0'; ++i) {
        if (i >= text.size())
            return false;
        char16_t c = text[i].unicode();
        char16_t n = static_cast<unsigned char>(name[i]);
        if (c >= u'A' && c <= u'Z')
            c = c - u'A' + u'a';
        if (n >= u'A' && n <= u'Z')
            n = n - u'A' + u'a';
        if (c != n)
            return false;
    }
    return i == text.size();
}

}

QColor stringToColor(const QString& text)
{
    for (const BasicColor& entry : BasicColors) {
        if (sameTextAscii(text, entry.name))
            return QColor::fromRgb(entry.rgb);
    }
    for (const SystemColor& entry : SystemColors) {
        if (sameTextAscii(text, entry.name))
            return QGuiApplication::palette().color(entry.group, entry.role);
    }
    if (sameTextAscii(text, "clNone"))
        return QColor(Qt::transparent);
    throw ConvertError(invalidIntegerMessage(text));
}
