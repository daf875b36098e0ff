#pragma once
// Peak signal-to-noise ratio of a decoded picture against its source, over
// red, green and blue (the fourth byte is left out).

#include <cstdint>
#include <vector>

namespace bench {

// PSNR in dB of `rgba` (r, g, b, a per pixel, as libsquish decodes) against
// `bgrx` (b, g, r, x per pixel, as the texture holds its levels); both of
// the same pixel count. Infinite where the two agree exactly.
double Psnr(const std::vector<std::uint8_t>& bgrx, const std::vector<std::uint8_t>& rgba);

}  // namespace bench
