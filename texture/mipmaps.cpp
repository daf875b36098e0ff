#include "texture/mipmaps.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <new>

#include "platform/buffer_memory.h"
#include "platform/events.h"
#include "platform/memory_requests.h"
#include "texture/dxt_encoder.h"
#include "texture/level_capture.h"

namespace vtfmod {
namespace {

// The DXT library's byte count of a level, or 0 for a format it does not
// make.
double LevelDataSize(std::int32_t hiFormat, std::int32_t width, std::int32_t height) {
  const DxtEncoder encoder = EncoderFor(hiFormat);
  return encoder.known() ? encoder.size(width, height, kDxtQuality) : 0.0;
}

// Sets `data` to `bytes` zeroes; false when memory for them runs out.
bool ZeroBlocks(platform::ByteBuffer& data, std::size_t bytes) {
  if (bytes > 0 && !platform::GrantMemoryRequest()) return false;
  try {
    data.assign(bytes, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

std::int16_t CountMipmaps(std::int32_t width, std::int32_t height) {
  // Counts while EITHER side exceeds 1 (a side at 1 stays there), so that a
  // chain always ends at 1 x 1 as VTF readers expect.
  std::int16_t count = 1;
  while (width > 1 || height > 1) {
    width = std::max(1, width / 2);
    height = std::max(1, height / 2);
    ++count;
  }
  return count;
}

platform::Status MakeMipmaps(TextureState& texture, std::int32_t width, std::int32_t height,
                             const QImage& source, platform::PictureSurface& work,
                             std::int32_t hiFormat) {
  if (width < 1 || height < 1) {
    return platform::Status::Error(
        QStringLiteral("A texture of %1 x %2 pixels has no levels.").arg(width).arg(height));
  }
  const std::int16_t count = CountMipmaps(width, height);
  if (count > std::numeric_limits<std::uint8_t>::max()) {
    return platform::Status::Error(QStringLiteral("%1 levels are more than a texture can hold.").arg(count));
  }
  texture.VtfHeader.MipmapCount = static_cast<std::uint8_t>(count);
  texture.Mipmaps.assign(static_cast<std::size_t>(count), vtf::VtfMipmap{});

  std::int32_t w = width;
  std::int32_t h = height;
  for (std::int16_t i = static_cast<std::int16_t>(count - 1); i >= 0; --i) {
    platform::DoEvents();
    vtf::VtfMipmap& level = texture.Mipmaps[static_cast<std::size_t>(i)];
    level.Height = h;
    level.Width = w;
    level.Frame.assign(1, vtf::VtfFrame{});
    level.Frame[0].Face.assign(1, vtf::VtfFace{});
    vtf::VtfFace& face = level.Frame[0].Face[0];

    const platform::Status drawn = DrawAndCapture(source, work, w, h, face.Bitmap, face.Pixels);
    if (!drawn.ok()) return drawn;
    face.DataSize = LevelDataSize(hiFormat, w, h);
    if (!ZeroBlocks(face.Data, static_cast<std::size_t>(face.DataSize))) {
      return platform::Status::Error(
          QStringLiteral("There is not enough memory to hold the compressed level at %1 x %2 pixels.").arg(w).arg(h));
    }

    h = std::max(1, h / 2);
    w = std::max(1, w / 2);
  }
  return platform::Status::Ok();
}

}  // namespace vtfmod
