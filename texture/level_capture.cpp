#include "texture/level_capture.h"

#include <cstdint>
#include <limits>

namespace vtfmod {

platform::Status DrawAndCapture(const QImage& source, platform::PictureSurface& work,
                                std::int32_t width, std::int32_t height,
                                platform::BITMAP& bitmap, platform::PixelBytes& pixels) {
  work.SetWidth(static_cast<float>(width));
  work.SetHeight(static_cast<float>(height));
  work.Cls();
  work.PaintPicture(source, 0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));

  const QImage image = work.Image();
  const platform::BITMAP drawn = platform::GetBitmap(image);
  if (drawn.bmWidth != width || drawn.bmHeight != height || drawn.bmBitsPixel != 32) {
    return platform::Status::Error(
        QStringLiteral("The work surface did not take the size %1 x %2 pixels (it has %3 x %4).")
            .arg(width)
            .arg(height)
            .arg(drawn.bmWidth)
            .arg(drawn.bmHeight));
  }
  const std::int64_t byteCount = static_cast<std::int64_t>(drawn.bmHeight) * drawn.bmWidthBytes;
  if (byteCount > std::numeric_limits<std::int32_t>::max()) {
    return platform::Status::Error(
        QStringLiteral("A %1 x %2 image needs more than 2147483647 bytes.").arg(width).arg(height));
  }
  platform::PixelBytes bytes(static_cast<std::size_t>(byteCount));  // filled next
  platform::GetBitmapBits(image, byteCount, bytes.data());
  bitmap = drawn;
  pixels = std::move(bytes);
  return platform::Status::Ok();
}

}  // namespace vtfmod
