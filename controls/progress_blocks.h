#pragma once
// The progress bar's blocks: the surface is divided into cells of 12 pixels
// (the border columns included); Value out of Max of the cells are drawn as
// blocks of 8 x 16 pixels, block j at x = 4 + 12j, y = 4.

#include <QRect>
#include <cstdint>

namespace controls {

inline constexpr int kBlockPitch = 12;
inline constexpr int kBlockLeft = 4;
inline constexpr int kBlockTop = 4;
inline constexpr int kBlockWidth = 8;
inline constexpr int kBlockHeight = 16;

// Number of cells on a surface `surface_width` pixels wide.
inline int CellCount(float surface_width) {
  return surface_width > 0 ? static_cast<int>(surface_width) / kBlockPitch : 0;
}

// Blocks shown for `value` of `max` over `cells` cells: floor(value * cells /
// max), the product in 64 bits so that no value overflows. A `max` of 0 or
// below shows no blocks.
inline std::int64_t BlockCount(std::int32_t value, int cells, std::int32_t max) {
  if (max <= 0) return 0;
  const std::int64_t product = static_cast<std::int64_t>(value) * cells;
  std::int64_t quotient = product / max;
  if (product % max != 0 && product < 0) --quotient;  // toward negative infinity
  return quotient;
}

// The pixels of block `j`.
inline QRect BlockRect(int j) { return QRect(kBlockLeft + kBlockPitch * j, kBlockTop, kBlockWidth, kBlockHeight); }

// How many blocks begin inside a surface `surface_width` pixels wide; blocks
// beyond that are not drawn (they would be cut off anyway).
inline int BlocksWithin(int surface_width) {
  return surface_width > kBlockLeft ? (surface_width - kBlockLeft + kBlockPitch - 1) / kBlockPitch : 0;
}

}  // namespace controls
