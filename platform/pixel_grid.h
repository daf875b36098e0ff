#pragma once
// How positions and sizes given in 32-bit float pixels land on whole pixels.
//
// A coordinate names the pixel whose centre lies nearest to it, a half going
// to the right (or down): pixel = floor(x + 0.5). The same rule places line
// end points, widget positions and widget sizes, so on a surface W pixels wide
// (W a float, e.g. 33.33 for 500 twips at 15 twips per pixel) a line from 0 to
// W covers every column of the widget and a line at W - 1 stands on its last
// column: floor(W - 1 + 0.5) is always floor(W + 0.5) - 1.

#include <cmath>

namespace platform {

constexpr int kPixelCoordinateLimit = 1 << 24;  // far beyond any surface; keeps int arithmetic safe

// The whole pixel that the coordinate `x` names. Values beyond +/- 2^24
// (and NaN, taken as 0) are held at the limit.
inline int ToPixel(double x) {
  if (std::isnan(x)) return 0;
  const double r = std::floor(x + 0.5);
  if (r > kPixelCoordinateLimit) return kPixelCoordinateLimit;
  if (r < -kPixelCoordinateLimit) return -kPixelCoordinateLimit;
  return static_cast<int>(r);
}

// A size in whole pixels: like ToPixel, but never below 0.
inline int ToPixelSize(double x) {
  const int p = ToPixel(x);
  return p < 0 ? 0 : p;
}

}  // namespace platform
