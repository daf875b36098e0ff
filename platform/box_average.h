#pragma once
// Shrinking a picture by whole ratios, with exact sums.
//
// A level here is a size whose width divides the source's width and whose
// height divides the source's height: each of its pixels covers exactly
// kx x ky source pixels (kx = source width / width, ky = source height /
// height), and is their mean in linear light. Every channel value is
// decoded to fixed point (linear_light.h) and the values are added as
// 64-bit integers, so every sum is exact and the same in whatever order the
// pixels are added. The mean is then encoded back to 8 bits from the sum
// alone (linear_light::EncodeFixedMean).
//
// So a level whose sides divide those of a larger level, whose pixels are
// each made of whole pixels of the larger one, gets the same sums, and the
// same bytes, whether it is summed from the source or from the larger
// level's sums: a chain of such levels (a picture halved again and again)
// is made in one pass over the source, each level exactly as if it had
// been made on its own.
//
// Work: the source is read once, whatever the number of levels; each level
// pixel is encoded once and its sums added once into the next level. The
// work is spread over the program's threads (platform/parallel.h); the
// bytes never depend on the thread count. May be called from several
// threads at once.
//
// Memory: besides the levels, which the caller makes, 24 bytes per pixel of
// a row of each level per thread, at most 4 MB for the sums of the level
// where the threads' parts of the work meet, and at most about 4 MB for the
// sums of parts of very tall rows. The buffers are requested through
// platform::GrantMemoryRequest first.

#include <QImage>
#include <QSize>

#include <cstdint>
#include <span>

namespace platform {

// The most source pixels a box average takes: with 32-bit fixed-point
// values, no sum of this many can overflow 64 bits.
inline constexpr std::int64_t kMaxBoxAveragePixels = std::int64_t{1} << 31;

// True when a picture of size `from` can be box-averaged to `to`: each side
// of `to` is at least 1 and divides the same side of `from`, the sizes
// differ, and `from` has at most kMaxBoxAveragePixels pixels.
bool IsWholeRatioShrink(QSize from, QSize to);

// True when each side of `smaller` is at least 1 and divides the same side
// of `larger`.
bool SidesDivide(QSize smaller, QSize larger);

// Box-averages `in` (Format_RGB32 or Format_ARGB32; the fourth bytes are
// not read) to the size of each image of `levels`, writing every pixel of
// them (B, G, R, 255). The levels are Format_RGB32 images made by the
// caller; each must be a whole-ratio shrink of `in`, and each one's sides
// must divide those of the level before it. Returns the steps taken (a
// source pixel added into a sum, a level pixel's sums added into the next
// level or into a part's total, a level pixel encoded), or -1 when memory
// for the work buffers runs out; the levels are then not made.
std::int64_t BoxAverage(const QImage& in, std::span<QImage> levels);

}  // namespace platform
