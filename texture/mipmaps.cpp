#include "texture/mipmaps.h"

#include <QSize>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "platform/buffer_memory.h"
#include "platform/events.h"
#include "platform/memory_requests.h"
#include "platform/resample.h"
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

  // The levels' sizes, the full size first.
  std::vector<QSize> sizes;
  sizes.reserve(static_cast<std::size_t>(count));
  for (std::int32_t w = width, h = height; sizes.size() < static_cast<std::size_t>(count);
       w = std::max(1, w / 2), h = std::max(1, h / 2)) {
    sizes.emplace_back(w, h);
  }
  // The levels that can be made together in one pass over the source, made
  // at the first level's turn. Each is the source already stretched to its
  // level's size, so painting it paints the source stretched; the others
  // (and all of them, should memory for the pass run out) are painted from
  // the source.
  std::vector<QImage> madeAhead;

  for (std::int16_t i = static_cast<std::int16_t>(count - 1); i >= 0; --i) {
    platform::DoEvents();
    const std::size_t k = static_cast<std::size_t>(count - 1 - i);
    if (k == 0) madeAhead = platform::ResampleLinearLightLevels(source, sizes);
    const std::int32_t w = sizes[k].width();
    const std::int32_t h = sizes[k].height();
    vtf::VtfMipmap& level = texture.Mipmaps[static_cast<std::size_t>(i)];
    level.Height = h;
    level.Width = w;
    level.Frame.assign(1, vtf::VtfFrame{});
    level.Frame[0].Face.assign(1, vtf::VtfFace{});
    vtf::VtfFace& face = level.Frame[0].Face[0];

    // Taken out of the list, so that the work surface holds the only copy.
    const QImage drawing = std::exchange(madeAhead[k], QImage());
    const platform::Status drawn =
        DrawAndCapture(drawing.isNull() ? source : drawing, work, w, h, face.Bitmap, face.Pixels);
    if (!drawn.ok()) return drawn;
    face.DataSize = LevelDataSize(hiFormat, w, h);
    if (!ZeroBlocks(face.Data, static_cast<std::size_t>(face.DataSize))) {
      return platform::Status::Error(
          QStringLiteral("There is not enough memory to hold the compressed level at %1 x %2 pixels.").arg(w).arg(h));
    }
  }
  return platform::Status::Ok();
}

}  // namespace vtfmod
