#pragma once
// The texture the writer holds: one texture for the whole program, all zero
// (no levels, no thumbnail, a zero header) until the first build completes.
// A build makes a complete new texture and only then replaces the held one,
// so a failed build leaves it exactly as it was; writing only reads it.

#include <cstdint>
#include <vector>

#include "platform/bitmap.h"
#include "texture/vtf_records.h"

namespace vtfmod {

struct TextureState {
  vtf::VtfHeader VtfHeader;
  // 1 when the minor version is above 1 (written only then), else 0.
  std::int16_t Depth = 0;
  // Faces per frame: 1 in every texture the writer builds.
  std::int32_t FaceCount = 0;
  // The levels, index 0 the smallest, the last one the full size.
  std::vector<vtf::VtfMipmap> Mipmaps;
  // The thumbnail: its DXT1 bytes, its pixels (b, g, r, x per pixel, rows
  // from the top) and the work surface's bitmap description it was read from.
  std::vector<std::uint8_t> LowResData;
  platform::PixelBytes LowResPixels;
  platform::BITMAP LowResBitmap;
};

// The texture held for the program.
const TextureState& Texture();

// Replaces the held texture by `texture` (used by a completed build).
void ReplaceTexture(TextureState texture);

}  // namespace vtfmod
