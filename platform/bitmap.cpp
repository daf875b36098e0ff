#include "platform/bitmap.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/memory_requests.h"
#include "platform/parallel.h"

namespace platform {
namespace {

constexpr std::int64_t kBytesPerPixel = 4;
// Copies from this size up are shared among threads. Below it one thread
// copies faster than several can be woken: a 4 MiB copy into a new buffer
// in large pages takes about 0.4 ms on one thread.
constexpr std::int64_t kParallelCopyBytes = 8 << 20;
// Bytes copied per parallel task: many tasks, so that threads slowed by
// other programs take fewer of them.
constexpr std::int64_t kTaskBytes = 256 << 10;

bool Describable(const QImage& image) {
  return !image.isNull() &&
         image.width() <= std::numeric_limits<std::int32_t>::max() / kBytesPerPixel;
}

// `image` in the delivered layout: Format_RGB32 and Format_ARGB32 already
// store B, G, R, A per pixel on a little-endian machine; others are
// converted (to the opaque layout). Null when memory for the conversion
// runs out.
QImage AsBgrx(const QImage& image) {
  if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32) {
    return image;
  }
  if (!GrantMemoryRequest()) return {};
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
  if (bgrx.isNull()) return 0;
  const std::int64_t rowBytes = kBytesPerPixel * bgrx.width();
  const std::int64_t total = std::min<std::int64_t>(byteCount, rowBytes * bgrx.height());
  auto* out = static_cast<unsigned char*>(dst);
  // The rows of a large copy are shared among threads.
  const std::int64_t rows = (total + rowBytes - 1) / rowBytes;
  const std::int64_t rowsPerTask = std::max<std::int64_t>(1, kTaskBytes / rowBytes);
  const std::int64_t tasks = (rows + rowsPerTask - 1) / rowsPerTask;
  const auto copyRows = [&](std::int64_t task, int) {
    const std::int64_t last = std::min(rows, (task + 1) * rowsPerTask);
    for (std::int64_t y = task * rowsPerTask; y < last; ++y) {
      const std::int64_t at = y * rowBytes;
      std::memcpy(out + at, bgrx.constScanLine(static_cast<int>(y)),
                  static_cast<std::size_t>(std::min(rowBytes, total - at)));
    }
  };
  if (total >= kParallelCopyBytes) {
    ParallelFor(tasks, copyRows);
  } else {
    for (std::int64_t task = 0; task < tasks; ++task) copyRows(task, 0);
  }
  return total;
}

}  // namespace platform
