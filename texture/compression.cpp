/*
 * Compresses the mipmap levels and computes the texture's reflectivity. CompressMipmaps goes from
 * the level the header counts as full-size down to level 0. Before each level it lets pending
 * messages run and steps the progress bar by one, then encodes the first face's pixels into its
 * Data, which must already have the encoder's exact size. ComputeReflectivity finds the full-size
 * level as the last index the header counts, adds up the reflectivity of its image for each frame
 * and face, then turns the sums into the final value.
 */
#include "texture/compression.h"

#include <limits>

#include "platform/events.h"
#include "texture/dxt/dxt_squish.h"
#include "texture/dxt_encoder.h"
#include "texture/progress.h"

namespace vtfmod {
namespace {

// Reads the bar's value and writes it back plus one; the bar is asked for
// anew for the read and for the write.
platform::Status StepProgress() {
  const ProgressTarget* reading = CurrentProgress();
  // With no bar bound, stepping is skipped and counts as success.
  if (reading == nullptr) return platform::Status::Ok();
  const std::int32_t value = reading->Value();
  // Adding one to the 32-bit maximum would overflow, so that case fails instead.
  if (value == std::numeric_limits<std::int32_t>::max()) {
    return platform::Status::Error(
        QStringLiteral("The progress bar cannot go past %1.").arg(value));
  }
  // If the bar is unbound between the read and the write, the write is skipped.
  if (ProgressTarget* writing = CurrentProgress()) writing->SetValue(value + 1);
  return platform::Status::Ok();
}

bool HasPixels(const vtf::VtfFace& face, std::int32_t width, std::int32_t height) {
  // Width and height are checked before the product, so a negative side never becomes a huge
  // unsigned size. A 16 x 11 level, for example, needs at least 704 bytes.
  return width >= 1 && height >= 1 &&
         face.Pixels.size() >=
             static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

// The first face of the first frame of `level`, or null.
vtf::VtfFace* FirstFace(vtf::VtfMipmap& level) {
  if (level.Frame.empty() || level.Frame[0].Face.empty()) return nullptr;
  return &level.Frame[0].Face[0];
}

// The full-size level's image of `frame` and `face` with its pixels, or null.
const vtf::VtfFace* FullSizeFace(const TextureState& texture, std::int32_t frame,
                                 std::int32_t face, const vtf::VtfMipmap*& level) {
  const auto count = static_cast<std::size_t>(texture.VtfHeader.MipmapCount);
  // A negative MipmapCount becomes a huge unsigned value and is refused here along with 0. The
  // full-size level is at index count - 1.
  if (count < 1 || count > texture.Mipmaps.size()) return nullptr;
  level = &texture.Mipmaps[count - 1];
  const auto f = static_cast<std::size_t>(frame);
  const auto g = static_cast<std::size_t>(face);
  if (f >= level->Frame.size() || g >= level->Frame[f].Face.size()) return nullptr;
  const vtf::VtfFace& image = level->Frame[f].Face[g];
  return HasPixels(image, level->Width, level->Height) ? &image : nullptr;
}

}  // namespace

platform::Status CompressMipmaps(TextureState& texture, std::int32_t hiFormat) {
  const int count = texture.VtfHeader.MipmapCount;
  // A negative count becomes a huge unsigned value here, so it fails the same way as a count above
  // the levels held.
  if (static_cast<std::size_t>(count) > texture.Mipmaps.size()) {
    return platform::Status::Error(QStringLiteral("The texture has %1 levels but its header counts %2.")
                                       .arg(texture.Mipmaps.size())
                                       .arg(count));
  }
  const DxtEncoder encoder = EncoderFor(hiFormat);
  // Indices run from count - 1 down to 0, so the full-size level is done first.
  for (int i = count - 1; i >= 0; --i) {
    platform::DoEvents();
    if (platform::Status stepped = StepProgress(); !stepped.ok()) return stepped;
    // An unknown format skips encoding but has already stepped the bar, so the bar still moves
    // once per level.
    if (!encoder.known()) continue;

    vtf::VtfMipmap& level = texture.Mipmaps[static_cast<std::size_t>(i)];
    vtf::VtfFace* face = FirstFace(level);
    // The encoder writes into Data and does not resize it, so Data must already be exactly the
    // size that encoder.size gives for this level.
    if (face == nullptr || !HasPixels(*face, level.Width, level.Height) ||
        static_cast<double>(face->Data.size()) !=
            encoder.size(level.Width, level.Height, kDxtQuality)) {
      return platform::Status::Error(QStringLiteral("Level %1 has not been drawn.").arg(i));
    }
    if (encoder.compress(face->Pixels.data(), level.Width, level.Height, face->Data.data(),
                         kDxtQuality) != dxt::kDxtOk) {
      return platform::Status::Error(QStringLiteral("Level %1 could not be compressed.").arg(i));
    }
  }
  return platform::Status::Ok();
}

platform::Status ComputeReflectivity(TextureState& texture) {
  auto& reflectivity = texture.VtfHeader.Reflectivity;
  // The reflectivity is zeroed first because each image's value is added to it.
  reflectivity = {0.0f, 0.0f, 0.0f};
  for (std::int32_t frame = 0; frame < texture.VtfHeader.Frames; ++frame) {
    for (std::int32_t face = 0; face < texture.FaceCount; ++face) {
      const vtf::VtfMipmap* top = nullptr;
      // Besides returning the image, this sets `top` to the full-size level, whose size is passed
      // along with the pixels.
      const vtf::VtfFace* image = FullSizeFace(texture, frame, face, top);
      if (image == nullptr) {
        return platform::Status::Error(
            QStringLiteral("The full-size level has no image for frame %1, face %2.")
                .arg(frame)
                .arg(face));
      }
      dxt::Compute_Image_Reflectivity(image->Pixels.data(), top->Width, top->Height,
                                      reflectivity.data(), kDxtQuality);
    }
  }
  // The sums are those of the one image of a texture.
  dxt::Create_Reflectivity(1, 1, 1, reflectivity.data(), kDxtQuality);
  return platform::Status::Ok();
}

}  // namespace vtfmod
