/*
 * Computes PSNR over red, green and blue, the fourth byte left out. Psnr compares two decoded
 * buffers whose channels lie in opposite order. CardPsnr instead decodes DXT blocks tile by tile
 * with the chosen card decoder and compares the texels that fall inside the picture. Both sum
 * squared errors and turn the sum into decibels through FromSquaredError.
 */
#include "bench/psnr.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace bench {
namespace {

double FromSquaredError(double sum, std::size_t pixels) {
  // The squared error is averaged over three samples per pixel. A sum of 300 over 100 pixels gives
  // an mse of 1, so 10 * log10(65025) ≈ 48.13 dB.
  const double mse = sum / (3.0 * static_cast<double>(pixels));
  return mse == 0 ? INFINITY : 10.0 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace

double Psnr(const std::vector<std::uint8_t>& bgrx, const std::vector<std::uint8_t>& rgba) {
  double sum = 0;
  for (std::size_t i = 0; i < bgrx.size(); i += 4) {
    for (std::size_t c = 0; c < 3; ++c) {
      // rgba channel c (r, g, b) matches bgrx byte 2 - c. Red, at c = 0, is therefore compared
      // with byte 2.
      const double e = static_cast<double>(rgba[i + c]) - bgrx[i + 2 - c];
      sum += e * e;
    }
  }
  return FromSquaredError(sum, bgrx.size() / 4);
}

double CardPsnr(const std::vector<std::uint8_t>& bgrx, int width, int height, const std::uint8_t* blocks,
                dxt::CardDecoder decoder) {
  constexpr int kBlockBytes = 16;
  constexpr int kColourOffset = 8;
  // Tiles round up: a 6x5 picture has 2x2 tiles, and the texels past its right and bottom edge are
  // skipped below.
  const int across = (width + 3) / 4;
  const int down = (height + 3) / 4;
  double sum = 0;
  std::array<std::array<double, 3>, 16> rgb{};
  for (int by = 0; by < down; ++by) {
    for (int bx = 0; bx < across; ++bx) {
      const std::uint8_t* block = blocks + (static_cast<std::size_t>(by) * across + bx) * kBlockBytes;
      // The colour half starts 8 bytes into each 16-byte block. Its 16 texels come in row order,
      // so texel i sits at column i % 4 and row i / 4 of the tile.
      dxt::DecodeCardColourBlock(block + kColourOffset, decoder, rgb);
      for (int i = 0; i < 16; ++i) {
        const int x = 4 * bx + i % 4;
        const int y = 4 * by + i / 4;
        if (x >= width || y >= height) continue;
        const std::uint8_t* p = bgrx.data() + (static_cast<std::size_t>(y) * width + x) * 4;
        for (int c = 0; c < 3; ++c) {
          const double e = rgb[i][c] - p[2 - c];
          sum += e * e;
        }
      }
    }
  }
  // Divided by the picture's pixels, not by the tiles' texels, because texels past the edge were
  // never added.
  return FromSquaredError(sum, static_cast<std::size_t>(width) * height);
}

}  // namespace bench
