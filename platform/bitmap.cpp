#include "platform/bitmap.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace platform {
namespace {

constexpr std::int64_t kBytesPerPixel = 4;

bool Describable(const QImage& image) {
  return !image.isNull() &&
         image.width() <= std::numeric_limits<std::int32_t>::max() / kBytesPerPixel;
}

// `image` in the delivered layout: Format_RGB32 and Format_ARGB32 already
// store B, G, R, A per pixel on a little-endian machine; others are
// converted (to the opaque layout).
QImage AsBgrx(const QImage& image) {
  if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32) {
    return image;
  }
  return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "pixel bytes are read as B, G, R, X");

BITMAP GetBitmap(const QImage& image) {
  BITMAP bm;
  if (!Describable(image)) return bm;
  bm.bmWidth = image.width();
  bm.bmHeight = image.height();
  bm.bmWidthBytes = static_cast<std::int32_t>(kBytesPerPixel * image.width());
  bm.bmPlanes = 1;
  bm.bmBitsPixel = 32;
  return bm;
}

std::int64_t GetBitmapBits(const QImage& image, std::int64_t byteCount, void* dst) {
  if (byteCount <= 0 || dst == nullptr || !Describable(image)) return 0;
  const QImage bgrx = AsBgrx(image);
  const std::int64_t rowBytes = kBytesPerPixel * bgrx.width();
  const std::int64_t total = std::min<std::int64_t>(byteCount, rowBytes * bgrx.height());
  auto* out = static_cast<unsigned char*>(dst);
  std::int64_t copied = 0;
  for (int y = 0; y < bgrx.height() && copied < total; ++y) {
    const std::int64_t n = std::min(rowBytes, total - copied);
    std::memcpy(out + copied, bgrx.constScanLine(y), static_cast<std::size_t>(n));
    copied += n;
  }
  return copied;
}

}  // namespace platform
