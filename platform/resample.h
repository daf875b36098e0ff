#pragma once
// Stretching a picture to another size with high, deterministic quality.
//
// Input: any QImage (it is read as opaque RGB). Output: a new image of
// width x height pixels in QImage::Format_RGB32 (bytes B, G, R, 255 per pixel,
// rows top first). Shrinking averages, per destination pixel, the source area
// it covers; enlarging interpolates. Both work in linear light (the 8-bit
// values decoded with a 2.2 curve, filtered, then encoded again), so that
// smaller copies keep the brightness of the original. Equal sizes copy the
// pixels unchanged. The result depends only on the input, not on the number
// of threads used.

#include <QImage>

namespace platform {

// Returns `src` stretched to width x height (both at least 1). A null `src`
// gives a null image.
QImage ResampleLinearLight(const QImage& src, int width, int height);

}  // namespace platform
