#pragma once
// Colour values as the controls and layouts store them: 32 bits, laid out
// 0x00BBGGRR, or a system colour when the high byte is 0x80 (the low byte is
// then the system-colour index: 5 the window fill colour, 8 the window text).

#include <QColor>
#include <cstdint>

namespace platform {

using OleColor = std::uint32_t;

inline constexpr OleColor kSystemColorFlag = 0x80000000u;
inline constexpr OleColor kSysWindow = 0x80000005u;      // window fill colour
inline constexpr OleColor kSysWindowText = 0x80000008u;  // window text colour

constexpr bool IsSystemColor(OleColor c) { return (c & 0xFF000000u) == kSystemColorFlag; }

// The RGB colour shown for `c`. System colours map to fixed values: the
// window colour is white, the window text black; other indexes map to the
// classic desktop scheme's values.
QColor ToQColor(OleColor c);

// The 0x00BBGGRR value of an opaque colour.
constexpr OleColor FromRgb(int r, int g, int b) {
  return static_cast<OleColor>((b & 0xFF) << 16 | (g & 0xFF) << 8 | (r & 0xFF));
}

}  // namespace platform
