#pragma once
// Stretching a picture to another size with high, deterministic quality.
//
// Input: any QImage (it is read as opaque RGB; alpha is ignored). Output: a new
// image of width x height pixels in QImage::Format_RGB32 (bytes B, G, R, 255
// per pixel, rows top first). Equal sizes copy the pixels unchanged (only the
// fourth byte is set to 255). Otherwise each axis is filtered on its own:
//
// - an axis that shrinks averages, per destination pixel, the source area it
//   covers (exact box coverage, fractional edge pixels weighted by the part
//   that is covered, so any ratio such as 1023 -> 511 works);
// - an axis that grows interpolates bilinearly between the two nearest source
//   pixel centres (pixel centres aligned, edges clamped).
//
// Both work in linear light: every 8-bit channel value v is decoded to
// (v / 255)^2.2, filtered in float, and encoded back to the nearest 8-bit
// value of lin^(1/2.2) * 255. An area of one uniform value v therefore comes
// back as exactly v, and smaller copies keep the brightness of the original.
//
// The result depends only on the input and the requested size, never on the
// number of threads or on earlier calls. The work is spread over OpenMP
// threads; the function may be called from several threads at once.
//
// Memory: besides the result (and a converted copy of a source that is
// neither Format_RGB32 nor Format_ARGB32) a call uses float scratch buffers of
// about 4 MB in all: up to 512 KB of filtered rows per thread, or one shared
// buffer of up to 4 MB when the result has few rows, plus two float rows per
// thread. A single row wider than these limits is still held whole. Only the
// small decode and encode tables (about 6 KB, built on first use) outlive a
// call.

#include <QImage>

#include <cstdint>

namespace platform {

// Returns `src` stretched to width x height. A null `src`, a width or height
// below 1, or a result too large to allocate gives a null image.
QImage ResampleLinearLight(const QImage& src, int width, int height);

// The linear-light value of an 8-bit channel value: (v / 255)^2.2.
float LinearFromByte(std::uint8_t v);

// The 8-bit channel value nearest to lin^(1/2.2) * 255, a half rounded up;
// `lin` is clamped to [0, 1] first (NaN counts as 0). The result is exact for
// every float (no approximation of the curve); in particular
// ByteFromLinear(LinearFromByte(v)) == v for every v.
std::uint8_t ByteFromLinear(float lin);

}  // namespace platform
