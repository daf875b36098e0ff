#pragma once
// How graphics cards decode a DXT colour block in four-colour mode (every
// DXT3 and DXT5 colour block, and DXT1 blocks whose colour 0 is greater).
//
// All decoders agree on the two endpoints: colour 0 and colour 1, 5:6:5
// values widened to 8 bits by repeating their top bits. They differ in the
// two middle colours, about (2 c0 + c1) / 3 and (c0 + 2 c1) / 3, which each
// rounds its own way. Which one a player's card uses is not known when the
// texture is made, so the colour fit and the benchmark weigh them all.
//
// Palette colours are r, g, b from 0 to 255; the exact decoder's middle
// colours are thirds, every other decoder's are whole numbers.
//
// Thread-safety: pure functions.

#include <array>
#include <cstdint>

namespace dxt {

enum class CardDecoder : std::int32_t {
  kTruncating,  // (2a + b) / 3 rounded down: libsquish, Direct3D 10's integer form
  kRounding,    // (2a + b + 1) / 3 rounded down
  kExact,       // (2a + b) / 3 unrounded: Direct3D 10's real-valued form
  kNvidia,      // red and blue from the 5-bit values; green drawn towards the endpoints
  kAmd,         // (43a + 21b + 32) / 64 rounded down
  kIntel,       // (171a + 85b + 128) / 256 rounded down
};

inline constexpr std::array<CardDecoder, 6> kCardDecoders = {
    CardDecoder::kTruncating, CardDecoder::kRounding, CardDecoder::kExact,
    CardDecoder::kNvidia,     CardDecoder::kAmd,      CardDecoder::kIntel};

// "truncating", "rounding", "exact", "NVIDIA", "AMD", "Intel".
const char* CardDecoderName(CardDecoder decoder);

// Palette entry -> r, g, b.
using CardPalette = std::array<std::array<double, 3>, 4>;

// The four colours of a block whose endpoints are the 5:6:5 values c0 and c1,
// as `decoder` decodes them in four-colour mode.
CardPalette DecodeCardPalette(std::uint16_t c0, std::uint16_t c1, CardDecoder decoder);

// The 16 pixels of the 8-byte colour block at `block` (two little-endian
// 5:6:5 colours, then 2 bits a pixel, one byte a row, the first pixel of a
// row in the lowest bits), decoded by `decoder` in four-colour mode: r, g, b
// of pixel i at rgb[i], pixel i at row i / 4, column i % 4.
void DecodeCardColourBlock(const std::uint8_t* block, CardDecoder decoder, std::array<std::array<double, 3>, 16>& rgb);

}  // namespace dxt
