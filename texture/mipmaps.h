#pragma once
// The mipmap chain: how many levels a texture has and, for each, the whole
// source picture drawn at the level's size and read back as pixels, with a
// zeroed buffer for the level's compressed bytes.

#include <QImage>
#include <cstdint>

#include "platform/picture_surface.h"
#include "platform/status.h"
#include "texture/texture_state.h"

namespace vtfmod {

// The number of levels of a width x height texture: the full size, then one
// level per halving (rounding down, a side stopping at 1) until both sides
// are 1. Sides below 1 count as 1.
std::int16_t CountMipmaps(std::int32_t width, std::int32_t height);

// Makes `texture`'s chain for a width x height texture: sets MipmapCount and
// Mipmaps afresh, index 0 the 1 x 1 level and the last index the full size.
// Each level, from the full size down, is `source` stretched to the level's
// size on `work`; each lets pending window messages run first. The levels
// whose sides divide the source's sides (all but the full size, for a
// source whose sides are powers of two) are stretched together in one pass
// over the source at the first level's turn, with the same bytes as one
// stretch each (platform::ResampleLinearLightLevels), then painted on
// `work` and read back in their turn. For DXT1,
// DXT3 and DXT5 (`hiFormat` 13, 14, 15) each level gets a zeroed Data of
// the DXT library's byte count; any other format gets no Data and a
// DataSize of 0. Leaves `work` holding the smallest level. Fails with a
// message when memory runs out for a level's pixels or compressed bytes.
platform::Status MakeMipmaps(TextureState& texture, std::int32_t width, std::int32_t height,
                             const QImage& source, platform::PictureSurface& work,
                             std::int32_t hiFormat);

}  // namespace vtfmod
