#include "graphics/ColorToRGB.h"

#include <array>

namespace {

// The desktop's classic system colours, fixed: a design that uses one looks
// the same on every machine and on paper, whatever theme the desktop wears.
constexpr std::array<TColor, 25> kSystemColors = {
    0xC8D0D4,  // scroll bar
    0xA56E3A,  // desktop background
    0x6A240A,  // active caption
    0x808080,  // inactive caption
    0xC8D0D4,  // menu
    0xFFFFFF,  // window
    0x000000,  // window frame
    0x000000,  // menu text
    0x000000,  // window text
    0xFFFFFF,  // caption text
    0xC8D0D4,  // active border
    0xC8D0D4,  // inactive border
    0x808080,  // application work space
    0x6A240A,  // highlight
    0xFFFFFF,  // highlight text
    0xC8D0D4,  // button face
    0x808080,  // button shadow
    0x808080,  // grey text
    0x000000,  // button text
    0xC8D0D4,  // inactive caption text
    0xFFFFFF,  // button highlight
    0x404040,  // 3D dark shadow
    0xC8D0D4,  // 3D light
    0x000000,  // tool tip text
    0xE1FFFF,  // tool tip background
};

}  // namespace

TColor ColorToRGB(TColor colour)
{
    if (colour >= 0)
        return colour;
    const unsigned index = unsigned(colour) & 0xFF;
    return index < kSystemColors.size() ? kSystemColors[index] : clBlack;
}

QRgb ColorToQRgb(TColor colour)
{
    if (colour == clNone)
        return qRgb(255, 255, 255);
    const TColor c = ColorToRGB(colour);
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
