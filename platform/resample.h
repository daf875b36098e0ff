#pragma once
// Stretching a picture to another size with high, deterministic quality.
//
// Input: any QImage (it is read as opaque RGB; alpha is ignored). Output: an
// image of width x height pixels in QImage::Format_RGB32 (bytes B, G, R, 255
// per pixel, rows top first). Equal sizes copy the pixels unchanged (only the
// fourth byte is set to 255; a Format_RGB32 source whose fourth bytes are
// all 255 already is returned itself, shared as copies of a QImage are).
// Otherwise each axis is filtered on its own:
//
// - an axis that shrinks averages, per destination pixel, the source area it
//   covers (exact box coverage, fractional edge pixels weighted by the part
//   that is covered, so any ratio such as 1023 -> 511 works);
// - an axis that grows interpolates bilinearly between the two nearest source
//   pixel centres (pixel centres aligned, edges clamped).
//
// Both work in linear light: every 8-bit channel value v is decoded to
// (v / 255)^2.2, filtered, and encoded back to the nearest 8-bit value of
// lin^(1/2.2) * 255. An area of one uniform value v therefore comes back as
// exactly v, and smaller copies keep the brightness of the original.
//
// A shrink by whole ratios, where every side of the result divides the
// source's side (each result pixel covers exactly k x m source pixels, as
// 2048 -> 1024, 512, ..., 1), adds the covered values as exact fixed-point
// integers (box_average.h) and encodes their mean; every other stretch
// filters in float. The exact sums make such a result the same whether it
// is made on its own or with other sizes (ResampleLinearLightLevels).
//
// Cost: a few steps per source pixel and per result pixel, whatever the
// proportions (a picture 1 pixel wide and millions high stretched to a
// square costs about as much as a square picture of as many pixels).
//
// The result depends only on the input and the requested size, never on the
// number of threads or on earlier calls. The work is spread over the
// program's threads (platform/parallel.h); the function may be called from
// several threads at once.
//
// Memory: besides the result (and a converted copy of a source that is
// neither Format_RGB32 nor Format_ARGB32) a float stretch uses 16 bytes per
// column and per row of the result for the filters' weights, per thread
// float buffers of three rows of the result's width (48 bytes a pixel of a
// result row), and at most 4 MB more for rows made of very many source
// rows; a whole-ratio shrink uses what box_average.h says. Only the small
// decode and encode tables (about 7 KB, built on first use) outlive a call.
// Each of these memory needs is first put to platform::GrantMemoryRequest
// (platform/memory_requests.h).

#include <QImage>
#include <QSize>

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

// Returns `src` stretched to width x height. A null `src`, a width or height
// below 1, or memory running out (for the result, a converted copy of the
// source or the buffers of the stretch) gives a null image.
QImage ResampleLinearLight(const QImage& src, int width, int height);

// The source stretched to several sizes at once, made in one pass over the
// source: for each of `sizes`, the image that ResampleLinearLight(src, size)
// gives, byte for byte, or a null image for a size this does not make.
//
// It makes the whole-ratio shrinks that form a chain: from the largest
// down, each size whose sides divide the source's sides and those of the
// last size taken (as the halvings of a picture whose sides are powers of
// two). Any other size (the source's own, one that does not divide, one that
// grows) is left null, to be stretched on its own. When memory runs out,
// every image is null. The memory needed is that of the images made and of
// one whole-ratio shrink (box_average.h).
std::vector<QImage> ResampleLinearLightLevels(const QImage& src, const std::vector<QSize>& sizes);

// The linear-light value of an 8-bit channel value: (v / 255)^2.2.
float LinearFromByte(std::uint8_t v);

// The 8-bit channel value nearest to lin^(1/2.2) * 255, a half rounded up;
// `lin` is clamped to [0, 1] first (NaN counts as 0). The result is exact for
// every float (no approximation of the curve); in particular
// ByteFromLinear(LinearFromByte(v)) == v for every v.
std::uint8_t ByteFromLinear(float lin);

// For tests: `observer`, when set, is told after each stretch how many pixel
// steps it took. A step is one source pixel decoded and weighted into a
// filtered value, one pixel of a filtered row added into a sum, or one pixel
// encoded or copied into the result. Returns the previous observer.
using ResampleStepObserver = std::function<void(std::int64_t steps)>;
ResampleStepObserver SetResampleStepObserver(ResampleStepObserver observer);

}  // namespace platform
