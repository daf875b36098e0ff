#include "platform/ole_color.h"

#include <array>

namespace platform {
namespace {

// The classic desktop scheme, indexed by system-colour number, as RGB.
constexpr std::array<QRgb, 31> kSystemColors = {
    0xC8C8C8,  //  0 scroll bar
    0x000000,  //  1 desktop
    0x0A246A,  //  2 active caption
    0x808080,  //  3 inactive caption
    0xD4D0C8,  //  4 menu
    0xFFFFFF,  //  5 window
    0x000000,  //  6 window frame
    0x000000,  //  7 menu text
    0x000000,  //  8 window text
    0xFFFFFF,  //  9 caption text
    0xD4D0C8,  // 10 active border
    0xD4D0C8,  // 11 inactive border
    0x808080,  // 12 application workspace
    0x0A246A,  // 13 highlight
    0xFFFFFF,  // 14 highlight text
    0xD4D0C8,  // 15 button face
    0x808080,  // 16 button shadow
    0x808080,  // 17 grey text
    0x000000,  // 18 button text
    0xD4D0C8,  // 19 inactive caption text
    0xFFFFFF,  // 20 button highlight
    0x404040,  // 21 3D dark shadow
    0xD4D0C8,  // 22 3D light
    0x000000,  // 23 tooltip text
    0xFFFFE1,  // 24 tooltip background
    0xB5B5B5,  // 25 (unused)
    0x0000FF,  // 26 hot light
    0xA6CAF0,  // 27 gradient active caption
    0xC0C0C0,  // 28 gradient inactive caption
    0x316AC5,  // 29 menu highlight
    0xECE9D8,  // 30 menu bar
};

}  // namespace

QColor ToQColor(OleColor c) {
  if (IsSystemColor(c)) {
    const std::uint32_t index = c & 0xFFu;
    return QColor::fromRgb(index < kSystemColors.size() ? kSystemColors[index] : 0x000000);
  }
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

}  // namespace platform
