/*
 * BuildVtf turns a source picture surface into the held texture. It first checks the surface
 * settings, the format and the sizes, then reads the source image once. Everything is built into a
 * fresh TextureState in a fixed order: thumbnail, its compression, the mipmaps, the progress
 * start, level compression, the header and then the reflectivity. The held texture is replaced
 * only after every step succeeds, so any failure leaves it untouched.
 */
#include "texture/build.h"

#include <cmath>
#include <limits>

#include "platform/message_box.h"
#include "texture/compression.h"
#include "texture/dxt_encoder.h"
#include "texture/mipmaps.h"
#include "texture/progress.h"
#include "texture/texture_state.h"
#include "texture/thumbnail.h"

namespace vtfmod {
namespace {

// Written into the header's Frames and FaceCount; ComputeReflectivity loops over both.
constexpr std::int16_t kFramesPerTexture = 1;
constexpr std::int32_t kFacesPerFrame = 1;
constexpr float kBumpScale = 1.0f;

// Both surfaces measure in plain pixels: no border, no 3D look, no
// automatic sizing, and the source's outer width is its inner width.
bool SurfacesMeasureInPixels(const platform::PictureSurface& src,
                             const platform::PictureSurface& work) {
  using S = platform::PictureSurface;
  // A surface counts as plain only with pixel scale, flat look, no AutoSize and no border.
  const auto plain = [](const S& s) {
    return s.ScaleMode() == S::kScalePixels && s.Appearance() == S::kAppearanceFlat &&
           !s.AutoSize() && s.BorderStyle() == S::kBorderNone;
  };
  return src.Width() == src.ScaleWidth() && plain(src) && plain(work);
}

// `value` rounded to the nearest whole number (ties to even) when that lies
// within 1 to kMaxTextureSide.
bool ToSide(float value, std::int32_t& side) {
  // NaN and infinity are refused here, since they cannot be rounded into a valid side.
  if (!std::isfinite(value)) return false;
  // In the default rounding mode, 1.5 gives 2, 2.5 gives 2 and 0.5 gives 0, which the next check
  // refuses.
  const float rounded = std::nearbyint(value);
  // The range is checked while the value is still a float, so only values from 1 to 32767 are ever
  // cast to int.
  if (rounded < 1.0f || rounded > static_cast<float>(kMaxTextureSide)) return false;
  side = static_cast<std::int32_t>(rounded);
  return true;
}

platform::Status CheckRanges(const platform::PictureSurface& src, std::int32_t hiFormat,
                             std::int32_t& width, std::int32_t& height) {
  // The format is checked first, so an unknown format fails even when the sizes are valid.
  if (!EncoderFor(hiFormat).known()) {
    return platform::Status::Error(
        QStringLiteral("Image format %1 cannot be built: the levels can be DXT1 (13), DXT3 (14) "
                       "or DXT5 (15).")
            .arg(hiFormat));
  }
  if (!ToSide(src.Width(), width) || !ToSide(src.Height(), height)) {
    return platform::Status::Error(
        QStringLiteral("The picture is %1 x %2 pixels; a texture side must be 1 to %3 pixels.")
            .arg(static_cast<double>(src.Width()))
            .arg(static_cast<double>(src.Height()))
            .arg(kMaxTextureSide));
  }
  // The product is computed in 64 bits to avoid overflow. For example, 32767 x 16384 x 4 =
  // 2,147,418,112 passes, while 32767 x 16385 x 4 = 2,147,549,180 fails.
  if (static_cast<std::int64_t>(width) * height * 4 > std::numeric_limits<std::int32_t>::max()) {
    return platform::Status::Error(
        QStringLiteral("A %1 x %2 picture is too large for a texture.").arg(width).arg(height));
  }
  return platform::Status::Ok();
}

// CurrentProgress is asked again before each call, so each call reaches whatever bar is bound at
// that moment; with no bar bound, nothing happens. Max is set before Value, so the value is then
// kept within the new range.
void SetProgressStart(std::int32_t levels) {
  if (ProgressTarget* bar = CurrentProgress()) bar->SetMax(levels);
  if (ProgressTarget* bar = CurrentProgress()) bar->SetValue(0);
}

// Sets only the fields listed here. MipmapCount, the thumbnail fields and Reflectivity keep what
// the other steps set.
void FillHeader(TextureState& t, std::int32_t width, std::int32_t height, std::int32_t flags,
                std::int32_t hiFormat, std::int16_t versionMinor) {
  vtf::VtfHeader& h = t.VtfHeader;
  h.Flags = flags;
  h.FirstFrame = 0;
  h.Frames = kFramesPerTexture;
  // A minor version above 1 selects the larger header, which carries a depth of 1.
  if (versionMinor > 1) {
    t.Depth = 1;
    h.HeaderSize = vtf::kHeaderSizeV72;
  } else {
    t.Depth = 0;
    h.HeaderSize = vtf::kHeaderSizeV71;
  }
  h.Height = static_cast<std::int16_t>(height);  // checked to fit by CheckRanges
  h.Width = static_cast<std::int16_t>(width);
  h.BumpScale = kBumpScale;
  h.HiFormat = hiFormat;
  h.Version = {vtf::kMajorVersion, versionMinor};
  h.Signature = {'V', 'T', 'F', '\0'};
  h.Padding0 = {};
  h.Padding1 = {};
  t.FaceCount = kFacesPerFrame;
}

}  // namespace

platform::Status BuildVtf(const platform::PictureSurface& src, platform::PictureSurface& work,
                          std::int32_t flags, std::int32_t hiFormat, std::int16_t versionMinor) {
  // Only this failure shows a message box, and it is reported as already shown.
  if (!SurfacesMeasureInPixels(src, work)) {
    platform::MsgBox(QStringLiteral("error"));
    return platform::Status::ErrorShown(
        QStringLiteral("The picture surfaces must measure in pixels, without border, 3D look or "
                       "automatic sizing."));
  }
  std::int32_t width = 0;
  std::int32_t height = 0;
  if (platform::Status ranges = CheckRanges(src, hiFormat, width, height); !ranges.ok()) {
    return ranges;
  }

  // One picture for every image of the build, even should `work` be `src`.
  const QImage source = src.Image();
  // CheckRanges has already proved the size valid, so a null image here means memory ran out.
  if (source.isNull()) {  // its size is checked: only memory for it can lack
    return platform::Status::Error(
        QStringLiteral("There is not enough memory to read the %1 x %2 picture.").arg(width).arg(height));
  }
  // The build goes into `next`, not into the held texture.
  TextureState next;
  platform::Status step = MakeLowResImage(next, width, height, source, work);
  if (step.ok()) step = CompressLowResImage(next);
  if (step.ok()) step = MakeMipmaps(next, width, height, source, work, hiFormat);
  if (step.ok()) {
    // The number of levels is known only once MakeMipmaps has run, so the bar is started here.
    SetProgressStart(next.VtfHeader.MipmapCount);
    step = CompressMipmaps(next, hiFormat);
  }
  if (!step.ok()) return step;
  // FillHeader must come before ComputeReflectivity, because it sets the Frames and FaceCount that
  // the reflectivity loops over.
  FillHeader(next, width, height, flags, hiFormat, versionMinor);
  step = ComputeReflectivity(next);
  if (!step.ok()) return step;

  ReplaceTexture(std::move(next));
  return platform::Status::Ok();
}

}  // namespace vtfmod
