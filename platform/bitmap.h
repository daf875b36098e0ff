#pragma once
// Reading a picture's pixels the way the texture writer wants them: a
// description of the bitmap (size, row width, bits per pixel) and a copy of
// its bytes.
//
// Layout of the bytes: 4 bytes a pixel, in the order blue, green, red and a
// fourth byte (255 for the opaque pictures of a picture surface), pixels
// left to right, rows from the top, rows back to back without padding. Any
// image is delivered in that layout, converted when it is stored otherwise,
// so the description always says 32 bits a pixel and a row width of 4 bytes
// times the width.

#include <QImage>
#include <cstdint>

namespace platform {

// The description of a bitmap, with the field widths of the desktop
// platform's record (its pointer to the bits is left out).
struct BITMAP {
  std::int32_t bmType = 0;        // always 0
  std::int32_t bmWidth = 0;       // pixels
  std::int32_t bmHeight = 0;      // pixels
  std::int32_t bmWidthBytes = 0;  // bytes per row
  std::uint16_t bmPlanes = 0;     // 1 for a picture, 0 for none
  std::uint16_t bmBitsPixel = 0;  // 32 for a picture, 0 for none

  friend bool operator==(const BITMAP&, const BITMAP&) = default;
};

// Describes `image` as GetBitmapBits delivers it. A null image gives an
// all-zero record. Widths above 536,870,911 pixels (whose row width would
// not fit 32 bits) are not supported and also give an all-zero record.
BITMAP GetBitmap(const QImage& image);

// Copies the first `byteCount` bytes of `image`'s pixels, in the layout
// above, to `dst`, which must have room for them. Copies no more than the
// image holds (bmWidthBytes x bmHeight) and nothing for a negative count.
// Returns the number of bytes copied: 0 when an image that needs converting
// cannot be, for lack of memory.
std::int64_t GetBitmapBits(const QImage& image, std::int64_t byteCount, void* dst);

}  // namespace platform
