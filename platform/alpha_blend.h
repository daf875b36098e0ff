#pragma once
// Blending one image region into another at a constant alpha, as the
// skinned controls' backdrop needs it.
//
// The blend is described by a BlendFunction record of four bytes, which is
// passed packed into one 32-bit little-endian value (BlendOp the low byte,
// SourceConstantAlpha bits 16..23). Supported: BlendOp 0 (source over
// destination), BlendFlags 0, AlphaFormat 0 (the constant alpha alone) or
// 1 (the source carries premultiplied per-pixel alpha as well).
//
// Per channel, with a = SourceConstantAlpha / 255:
//   AlphaFormat 0: dst = src * a + dst * (1 - a)
//   AlphaFormat 1: dst = src * a + dst * (1 - srcAlpha * a / 255)
// each rounded to the nearest 8-bit value. The result keeps the destination
// image's format (32-bit images: the fourth byte stays as it was).
//
// A blend that cannot be made does nothing and returns false: an unknown
// handle, a destination that keeps no drawing (a window, see
// device_context.h), a width or height below 1, a source rectangle that does
// not lie wholly inside the source image, an unsupported record. Source and
// destination sizes may differ (the source is stretched, nearest pixel);
// the destination rectangle is clipped to the destination image. Source and
// destination may be the same image: the source region is read before any
// pixel is written.

#include <QImage>
#include <QRect>
#include <cstdint>

#include "platform/device_context.h"

namespace platform {

struct BlendFunction {
  std::uint8_t BlendOp = 0;
  std::uint8_t BlendFlags = 0;
  std::uint8_t SourceConstantAlpha = 0;
  std::uint8_t AlphaFormat = 0;
};

inline constexpr std::uint8_t kBlendSourceOver = 0;     // BlendOp
inline constexpr std::uint8_t kBlendConstantAlpha = 0;  // AlphaFormat: constant alpha only
inline constexpr std::uint8_t kBlendSourceAlpha = 1;    // AlphaFormat: premultiplied source alpha

// The four bytes of `f` in order, read as one little-endian 32-bit value.
std::int32_t PackBlendFunction(const BlendFunction& f);
BlendFunction UnpackBlendFunction(std::int32_t packed);

// Blends `src_rect` of `src` into `dst_rect` of `dst`.
bool AlphaBlendImage(QImage& dst, const QRect& dst_rect, const QImage& src, const QRect& src_rect,
                     std::int32_t blend);

// The same between two device contexts: reads the source's image and draws
// into the destination's.
bool AlphaBlend(Hdc dst, int x_dst, int y_dst, int w_dst, int h_dst, Hdc src, int x_src, int y_src, int w_src,
                int h_src, std::int32_t blend);

}  // namespace platform
