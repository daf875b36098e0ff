#pragma once
// Compressing the mipmap levels and computing the texture's reflectivity.

#include <cstdint>

#include "platform/status.h"
#include "texture/texture_state.h"

namespace vtfmod {

// Encodes every level's pixels into its Data in `hiFormat` (13 DXT1, 14
// DXT3, 15 DXT5), from the full-size level down to the smallest. Before each
// level it lets pending window messages run, then steps the progress bar by
// one (progress.h). Another format encodes nothing but still steps the bar
// once per level. Fails when the bar's value cannot be stepped (it is at
// the 32-bit maximum) or a level lacks its pixels or a Data of the right
// size.
platform::Status CompressMipmaps(TextureState& texture, std::int32_t hiFormat);

// Sets the header's Reflectivity: zeroes it, adds the reflectivity of the
// full-size level's image of each frame and face (Frames x FaceCount of
// them), then lets the DXT library turn the sums into the texture's value.
platform::Status ComputeReflectivity(TextureState& texture);

}  // namespace vtfmod
