/*
 * Implements the constant-alpha blend. The four-byte record is packed into a little-endian word
 * and unpacked again. AlphaBlendImage checks the record and the rectangles, then blends pixel by
 * pixel with nearest-pixel stretching. AlphaBlend turns two device-context handles into drawing
 * targets and runs the image blend inside the destination's draw callback.
 */
#include "platform/alpha_blend.h"

namespace platform {
namespace {

// Divides a weighted sum on a scale of 255 by 255, rounding to the nearest value. For example, a
// numerator of 127 gives 0 and a numerator of 128 gives 1.
std::uint8_t Mix(int numerator) { return static_cast<std::uint8_t>((numerator + 127) / 255); }

}  // namespace

std::int32_t PackBlendFunction(const BlendFunction& f) {
  const std::uint32_t packed = static_cast<std::uint32_t>(f.BlendOp) | static_cast<std::uint32_t>(f.BlendFlags) << 8 |
                               static_cast<std::uint32_t>(f.SourceConstantAlpha) << 16 |
                               static_cast<std::uint32_t>(f.AlphaFormat) << 24;
  return static_cast<std::int32_t>(packed);
}

BlendFunction UnpackBlendFunction(std::int32_t packed) {
  const auto u = static_cast<std::uint32_t>(packed);
  return {static_cast<std::uint8_t>(u & 0xFFu), static_cast<std::uint8_t>((u >> 8) & 0xFFu),
          static_cast<std::uint8_t>((u >> 16) & 0xFFu), static_cast<std::uint8_t>(u >> 24)};
}

bool AlphaBlendImage(QImage& dst, const QRect& dst_rect, const QImage& src, const QRect& src_rect,
                     std::int32_t blend) {
  const BlendFunction f = UnpackBlendFunction(blend);
  if (f.BlendOp != kBlendSourceOver || f.BlendFlags != 0) return false;
  if (f.AlphaFormat != kBlendConstantAlpha && f.AlphaFormat != kBlendSourceAlpha) return false;
  if (dst.isNull() || src.isNull()) return false;
  if (dst_rect.width() < 1 || dst_rect.height() < 1 || src_rect.width() < 1 || src_rect.height() < 1) return false;
  if (!src.rect().contains(src_rect)) return false;

  // Read the source region first (it may be part of the destination image).
  const QImage source = src.copy(src_rect).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // Formats other than these three 32-bit ones are converted, so that each pixel can be read and
  // written as one QRgb.
  if (dst.format() != QImage::Format_RGB32 && dst.format() != QImage::Format_ARGB32 &&
      dst.format() != QImage::Format_ARGB32_Premultiplied) {
    dst.convertTo(QImage::Format_RGB32);
  }
  const QRect clipped = dst_rect.intersected(dst.rect());
  if (clipped.isEmpty()) return true;  // nothing of the destination is covered

  const int a = f.SourceConstantAlpha;
  const bool per_pixel = f.AlphaFormat == kBlendSourceAlpha;
  for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
    // Nearest-pixel stretch: the row's offset in the destination times the source height, divided
    // by the destination height, in 64 bits. For example, a 4-row source drawn on 8 rows maps
    // offsets 0 to 7 onto rows 0, 0, 1, 1, 2, 2, 3, 3.
    const int sy = static_cast<int>(static_cast<long long>(y - dst_rect.top()) * src_rect.height() / dst_rect.height());
    const auto* src_row = reinterpret_cast<const QRgb*>(source.constScanLine(sy));
    auto* dst_row = reinterpret_cast<QRgb*>(dst.scanLine(y));
    for (int x = clipped.left(); x <= clipped.right(); ++x) {
      const int sx = static_cast<int>(static_cast<long long>(x - dst_rect.left()) * src_rect.width() / dst_rect.width());
      const QRgb s = src_row[sx];
      const QRgb d = dst_row[x];
      // The destination weight is scaled by 255*255 so that it matches the scale of the source
      // term sc*a. With a constant alpha of 255, keep is 0 and Mix(sc*255) gives back sc, so the
      // source replaces the destination.
      const int keep = per_pixel ? 255 * 255 - qAlpha(s) * a : 255 * (255 - a);  // destination weight, of 255*255
      auto channel = [&](int sc, int dc) {
        return static_cast<int>(Mix(sc * a + static_cast<int>((static_cast<long long>(dc) * keep + 127) / 255)));
      };
      dst_row[x] = qRgba(channel(qRed(s), qRed(d)), channel(qGreen(s), qGreen(d)), channel(qBlue(s), qBlue(d)),
                         qAlpha(d));
    }
  }
  return true;
}

bool AlphaBlend(Hdc dst, int x_dst, int y_dst, int w_dst, int h_dst, Hdc src, int x_src, int y_src, int w_src,
                int h_src, std::int32_t blend) {
  DrawingTarget* to = DeviceContextTarget(dst);
  DrawingTarget* from = DeviceContextTarget(src);
  // If either handle is unknown, the function returns false before any image is read.
  if (to == nullptr || from == nullptr) return false;
  const QImage source = from->ReadImage();  // shared copy: reading stays valid while the target is drawn on
  return to->Draw([&](QImage& image) {
    return AlphaBlendImage(image, QRect(x_dst, y_dst, w_dst, h_dst), source, QRect(x_src, y_src, w_src, h_src), blend);
  });
}

}  // namespace platform
