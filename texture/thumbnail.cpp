/*
 * Makes the texture's thumbnail in two steps. MakeLowResImage computes the size, draws the source
 * there through DrawAndCapture, zero-fills a DXT1 buffer of the library's byte count and records
 * the size and format in the header. CompressLowResImage later checks that these records still
 * agree and then encodes the pixels into that buffer.
 */
#include "texture/thumbnail.h"

#include <algorithm>

#include "texture/dxt/dxt_squish.h"
#include "texture/dxt_encoder.h"
#include "texture/level_capture.h"

namespace vtfmod {

QSize LowResSize(std::int32_t width, std::int32_t height) {
  if (width == height) {
    // For example, 300 x 300 becomes 16 x 16, while 10 x 10 stays 10 x 10.
    const std::int32_t side = width >= kLowResSide ? kLowResSide : width;
    return {side, side};
  }
  const std::int32_t longer = std::max(width, height);
  // For example, 12 x 5 keeps its size.
  if (longer < kLowResSide) return {width, height};
  // 64-bit, so that no picture size can overflow the product.
  const std::int64_t shorter = std::min(width, height);
  // For example, 640 x 480 gives 480 x 16 / 640 = 12, so the result is 16 x 12; 1000 x 30 gives
  // 0.48, which floors to 0 and is raised to 1, so the result is 16 x 1.
  const auto scaled = static_cast<std::int32_t>(
      std::max<std::int64_t>(1, shorter * kLowResSide / longer));
  return width > height ? QSize(kLowResSide, scaled) : QSize(scaled, kLowResSide);
}

platform::Status MakeLowResImage(TextureState& texture, std::int32_t width, std::int32_t height,
                                 const QImage& source, platform::PictureSurface& work) {
  if (width < 1 || height < 1) {
    return platform::Status::Error(
        QStringLiteral("A picture of %1 x %2 pixels has no thumbnail.").arg(width).arg(height));
  }
  const QSize size = LowResSize(width, height);
  const platform::Status drawn = DrawAndCapture(source, work, size.width(), size.height(),
                                                texture.LowResBitmap, texture.LowResPixels);
  // On failure nothing in `texture` has changed, since DrawAndCapture leaves the bitmap and pixels
  // as they were.
  if (!drawn.ok()) return drawn;
  const double bytes = dxt::Get_Dxt1_Buffer_Size(size.width(), size.height(), kDxtQuality);
  texture.LowResData.assign(static_cast<std::size_t>(bytes), 0);
  // Every size LowResSize returns has sides of at most 16, so the 8-bit header fields hold them.
  texture.VtfHeader.LoHeight = static_cast<std::uint8_t>(size.height());
  texture.VtfHeader.LoWidth = static_cast<std::uint8_t>(size.width());
  texture.VtfHeader.LoFormat = vtf::Code(vtf::VtfImageFormat::DXT1);
  return platform::Status::Ok();
}

platform::Status CompressLowResImage(TextureState& texture) {
  const std::int32_t w = texture.VtfHeader.LoWidth;
  const std::int32_t h = texture.VtfHeader.LoHeight;
  // The check needs 4 pixel bytes per pixel and a data buffer of exactly the DXT1 byte count for
  // the header's size, so it rejects a thumbnail that was never drawn or was drawn at another
  // size.
  const bool complete =
      w >= 1 && h >= 1 &&
      texture.LowResPixels.size() >= static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4 &&
      static_cast<double>(texture.LowResData.size()) == dxt::Get_Dxt1_Buffer_Size(w, h, kDxtQuality);
  if (!complete) {
    return platform::Status::Error(QStringLiteral("The thumbnail has not been drawn."));
  }
  // The compressed bytes overwrite the zeroed buffer in place; any status other than kDxtOk fails.
  if (dxt::Compress_Dxt1_Image(texture.LowResPixels.data(), w, h, texture.LowResData.data(),
                               kDxtQuality) != dxt::kDxtOk) {
    return platform::Status::Error(QStringLiteral("The thumbnail could not be compressed."));
  }
  return platform::Status::Ok();
}

}  // namespace vtfmod
