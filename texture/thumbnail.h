#pragma once
// The thumbnail: the whole source picture at 16 pixels on its longer side
// (smaller pictures keep their size), stored as DXT1 right after the file
// header.

#include <QImage>
#include <QSize>
#include <cstdint>

#include "platform/picture_surface.h"
#include "platform/status.h"
#include "texture/texture_state.h"

namespace vtfmod {

constexpr std::int32_t kLowResSide = 16;

// The thumbnail's size for a width x height picture: equal sides of 16 or
// more become 16; otherwise a longer side of 16 or more becomes 16 and the
// shorter one floor(shorter x 16 / longer), at least 1; a picture whose
// longer side is under 16 keeps its size.
QSize LowResSize(std::int32_t width, std::int32_t height);

// Draws `source` at the thumbnail's size of a width x height picture on
// `work` and keeps it in `texture`: LowResBitmap, LowResPixels, a zeroed
// LowResData of the DXT1 byte count, LoWidth, LoHeight and LoFormat (DXT1).
platform::Status MakeLowResImage(TextureState& texture, std::int32_t width, std::int32_t height,
                                 const QImage& source, platform::PictureSurface& work);

// Encodes LowResPixels into LowResData as DXT1.
platform::Status CompressLowResImage(TextureState& texture);

}  // namespace vtfmod
