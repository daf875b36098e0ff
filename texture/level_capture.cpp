/*
 * Draws a source picture onto the shared work surface at a requested size and copies the surface's
 * pixels out. DrawAndCapture sizes, clears and paints the surface, checks that the captured bitmap
 * matches the request at 32 bits per pixel, and then reads the bytes into a fresh buffer. The
 * caller's outputs are assigned only after every step succeeds. SizeBuffer asks the platform for a
 * grant before it grows the buffer.
 */
#include "texture/level_capture.h"

#include <cstdint>
#include <limits>
#include <new>

#include "platform/memory_requests.h"

namespace vtfmod {
namespace {

// Shared by the painting failure and the read-back failure; `what` names the step and the size
// completes the message.
platform::Status OutOfMemory(const QString& what, std::int32_t width, std::int32_t height) {
  return platform::Status::Error(
      QStringLiteral("There is not enough memory to %1 at %2 x %3 pixels.").arg(what).arg(width).arg(height));
}

// Sizes `bytes` to `count`; false when memory for them runs out.
bool SizeBuffer(platform::PixelBytes& bytes, std::int64_t count) {
  // A refused grant is reported the same way as a failed allocation.
  if (!platform::GrantMemoryRequest()) return false;
  try {
    bytes.resize(static_cast<std::size_t>(count));  // left unset: filled next
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

platform::Status DrawAndCapture(const QImage& source, platform::PictureSurface& work,
                                std::int32_t width, std::int32_t height,
                                platform::BITMAP& bitmap, platform::PixelBytes& pixels) {
  if (source.isNull()) {
    return platform::Status::Error(QStringLiteral("There is no picture to draw at %1 x %2 pixels.")
                                       .arg(width)
                                       .arg(height));
  }
  // The surface is sized first and then cleared, so nothing from an earlier drawing remains before
  // the picture is painted.
  work.SetWidth(static_cast<float>(width));
  work.SetHeight(static_cast<float>(height));
  work.Cls();
  if (!work.PaintPicture(source, 0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height))) {
    return OutOfMemory(QStringLiteral("draw the picture"), width, height);
  }

  const QImage image = work.Image();
  const platform::BITMAP drawn = platform::GetBitmap(image);
  // Later code reads 4 bytes per pixel at exactly the requested size, so a surface of any other
  // size or depth is rejected here.
  if (drawn.bmWidth != width || drawn.bmHeight != height || drawn.bmBitsPixel != 32) {
    return platform::Status::Error(
        QStringLiteral("The work surface did not take the size %1 x %2 pixels (it has %3 x %4).")
            .arg(width)
            .arg(height)
            .arg(drawn.bmWidth)
            .arg(drawn.bmHeight));
  }
  // bmWidthBytes is the row stride, and the product is taken in 64 bits; for example, 4096 rows of
  // 16384 bytes give 67108864.
  const std::int64_t byteCount = static_cast<std::int64_t>(drawn.bmHeight) * drawn.bmWidthBytes;
  if (byteCount > std::numeric_limits<std::int32_t>::max()) {
    return platform::Status::Error(
        QStringLiteral("A %1 x %2 image needs more than 2147483647 bytes.").arg(width).arg(height));
  }
  platform::PixelBytes bytes;
  // A read that returns fewer bytes than byteCount counts as a failure.
  if (!SizeBuffer(bytes, byteCount) || platform::GetBitmapBits(image, byteCount, bytes.data()) != byteCount) {
    return OutOfMemory(QStringLiteral("read back the drawn picture"), width, height);
  }
  // The outputs are assigned only here, which is why a failure above leaves them unchanged.
  bitmap = drawn;
  pixels = std::move(bytes);
  return platform::Status::Ok();
}

}  // namespace vtfmod
