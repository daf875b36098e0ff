#pragma once
// Peak signal-to-noise ratio of a decoded picture against its source, over
// red, green and blue (the fourth byte is left out).

#include <cstdint>
#include <vector>

#include "texture/dxt/card_decoders.h"

namespace bench {

// PSNR in dB of `rgba` (r, g, b, a per pixel, as libsquish decodes) against
// `bgrx` (b, g, r, x per pixel, as the texture holds its levels); both of
// the same pixel count. Infinite where the two agree exactly.
double Psnr(const std::vector<std::uint8_t>& bgrx, const std::vector<std::uint8_t>& rgba);

// PSNR in dB of the DXT3 or DXT5 image `blocks` (16 bytes a block, the
// colour block in the last 8; tiles left to right, top row first) of width x
// height pixels, its colours as `decoder` decodes them, against `bgrx`.
double CardPsnr(const std::vector<std::uint8_t>& bgrx, int width, int height, const std::uint8_t* blocks,
                dxt::CardDecoder decoder);

}  // namespace bench
