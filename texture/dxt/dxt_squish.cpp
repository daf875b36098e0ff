#include "texture/dxt/dxt_squish.h"

#include <squish.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/parallel.h"
#include "texture/dxt/colour_block.h"

namespace dxt {
namespace {

constexpr std::int64_t kTile = 4;
constexpr std::int64_t kBytesPerPixel = 4;
constexpr std::int32_t kDxt1BlockBytes = 8;
constexpr std::int32_t kDxt35BlockBytes = 16;
constexpr std::int64_t kBlocksPerTask = 256;
constexpr std::int64_t kPixelsPerCountTask = std::int64_t{1} << 18;
constexpr double kDisplayGamma = 2.2;

// The storage of a width x height image: the one place where it is counted.
std::int64_t StorageBytes(std::int32_t width, std::int32_t height, std::int32_t blockBytes) {
  if (width < 1 || height < 1) return 0;
  const std::int64_t across = (width + kTile - 1) / kTile;
  const std::int64_t down = (height + kTile - 1) / kTile;
  return across * down * blockBytes;
}

bool ColourFitFlags(std::int32_t quality, int& flags) {
  switch (quality) {
    case kDxtRangeFit:
      flags = squish::kColourRangeFit;
      return true;
    case kDxtClusterFit:
      flags = squish::kColourClusterFit;
      return true;
    case kDxtIterativeClusterFit:
      flags = squish::kColourIterativeClusterFit;
      return true;
    default:
      return false;
  }
}

// The 4 x 4 tile whose top-left pixel is (x0, y0), repeating the last column
// and row past the edges: as libsquish wants it (r, g, b, a per pixel), and
// as the colour encoder wants it (r, g, b).
struct Tile {
  std::array<squish::u8, 64> rgba{};
  std::array<std::uint8_t, 48> rgb{};
};

void GatherTile(const std::uint8_t* pixels, std::int64_t width, std::int64_t height,
                std::int64_t x0, std::int64_t y0, Tile& tile) {
  std::size_t i = 0;
  for (std::int64_t py = 0; py < kTile; ++py) {
    const std::int64_t y = std::min(y0 + py, height - 1);
    for (std::int64_t px = 0; px < kTile; ++px) {
      const std::int64_t x = std::min(x0 + px, width - 1);
      const std::uint8_t* p = pixels + (y * width + x) * kBytesPerPixel;
      tile.rgba[4 * i + 0] = p[2];
      tile.rgba[4 * i + 1] = p[1];
      tile.rgba[4 * i + 2] = p[0];
      tile.rgba[4 * i + 3] = p[3];
      tile.rgb[3 * i + 0] = p[2];
      tile.rgb[3 * i + 1] = p[1];
      tile.rgb[3 * i + 2] = p[0];
      ++i;
    }
  }
}

// The one alpha value of every pixel of the tile, or -1 when they differ.
int SameAlpha(const Tile& tile) {
  const int alpha = tile.rgba[3];
  for (std::size_t i = 1; i < 16; ++i) {
    if (tile.rgba[4 * i + 3] != alpha) return -1;
  }
  return alpha;
}

// The alpha half of a DXT3 or DXT5 block (its first 8 bytes). A tile of one
// alpha is written directly (DXT3: that value in 4 bits, rounded, for every
// pixel; DXT5: both end values that alpha, every index 0); any other is
// encoded by libsquish.
void EncodeAlpha(const Tile& tile, int format, std::uint8_t* out) {
  const int alpha = SameAlpha(tile);
  if (alpha >= 0 && format == squish::kDxt3) {
    const int nibble = (alpha + 8) / 17;  // alpha * 15 / 255, to the nearest
    std::memset(out, nibble * 0x11, 8);
  } else if (alpha >= 0) {
    out[0] = static_cast<std::uint8_t>(alpha);
    out[1] = static_cast<std::uint8_t>(alpha);
    std::memset(out + 2, 0, 6);
  } else {
    std::array<std::uint8_t, 16> block{};
    squish::CompressMasked(tile.rgba.data(), 0xFFFF, block.data(), format | squish::kColourRangeFit);
    std::memcpy(out, block.data(), 8);
  }
}

// The squared red, green and blue error of a DXT1 block as libsquish decodes
// it (either colour mode).
std::int64_t Dxt1Error(const Tile& tile, const std::uint8_t* block) {
  std::array<squish::u8, 64> decoded{};
  squish::Decompress(decoded.data(), block, squish::kDxt1);
  std::int64_t error = 0;
  for (std::size_t i = 0; i < 16; ++i) {
    for (std::size_t c = 0; c < 3; ++c) {
      const int d = tile.rgba[4 * i + c] - decoded[4 * i + c];
      error += d * d;
    }
  }
  return error;
}

// One block by our own colour fit. DXT1: the better of it and libsquish's
// cluster fit, which also tries the three-colour mode; a tile with a pixel
// below alpha 128 needs that mode's transparent entry, so libsquish alone.
void EncodeBestBlock(const Tile& tile, int format, std::uint8_t* out) {
  if (format == squish::kDxt1) {
    squish::CompressMasked(tile.rgba.data(), 0xFFFF, out, squish::kDxt1 | squish::kColourClusterFit);
    for (std::size_t i = 0; i < 16; ++i) {
      if (tile.rgba[4 * i + 3] < 128) return;
    }
    std::array<std::uint8_t, 8> ours{};
    EncodeColourBlock(tile.rgb.data(), ours.data());
    if (Dxt1Error(tile, ours.data()) < Dxt1Error(tile, out)) std::memcpy(out, ours.data(), ours.size());
    return;
  }
  EncodeAlpha(tile, format, out);
  EncodeColourBlock(tile.rgb.data(), out + 8);
}

std::int32_t CompressImage(const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                           std::uint8_t* out, std::int32_t quality, int format,
                           std::int32_t blockBytes) {
  int fit = 0;
  const bool ours = quality == kDxtBestFit;
  if (pixels == nullptr || out == nullptr || width < 1 || height < 1 ||
      (!ours && !ColourFitFlags(quality, fit))) {
    return kDxtBadArgument;
  }
  const std::int64_t across = (width + kTile - 1) / kTile;
  const std::int64_t down = (height + kTile - 1) / kTile;
  const int flags = format | fit;
  // Every block is encoded on its own, so runs of rows of blocks can go to
  // any thread; a run holds at least kBlocksPerTask blocks, so a small image
  // wakes no other thread.
  const std::int64_t rowsPerTask = (kBlocksPerTask + across - 1) / across;
  platform::ParallelFor((down + rowsPerTask - 1) / rowsPerTask, [&](std::int64_t task, int) {
    Tile tile;
    const std::int64_t lastRow = std::min(down, (task + 1) * rowsPerTask);
    for (std::int64_t by = task * rowsPerTask; by < lastRow; ++by) {
      for (std::int64_t bx = 0; bx < across; ++bx) {
        GatherTile(pixels, width, height, bx * kTile, by * kTile, tile);
        std::uint8_t* block = out + (by * across + bx) * blockBytes;
        if (ours) {
          EncodeBestBlock(tile, format, block);
        } else {
          squish::CompressMasked(tile.rgba.data(), 0xFFFF, block, flags);
        }
      }
    }
  });
  return kDxtOk;
}

// (c / 255) ^ 2.2 for every byte value c.
const std::array<double, 256>& LinearTable() {
  static const std::array<double, 256> table = [] {
    std::array<double, 256> t{};
    for (std::size_t c = 0; c < t.size(); ++c) {
      t[c] = std::pow(static_cast<double>(c) / 255.0, kDisplayGamma);
    }
    return t;
  }();
  return table;
}

}  // namespace

double Get_Dxt1_Buffer_Size(std::int32_t width, std::int32_t height, std::int32_t /*quality*/) {
  return static_cast<double>(StorageBytes(width, height, kDxt1BlockBytes));
}

double Get_Dxt3_Buffer_Size(std::int32_t width, std::int32_t height, std::int32_t /*quality*/) {
  return static_cast<double>(StorageBytes(width, height, kDxt35BlockBytes));
}

double Get_Dxt5_Buffer_Size(std::int32_t width, std::int32_t height, std::int32_t /*quality*/) {
  return static_cast<double>(StorageBytes(width, height, kDxt35BlockBytes));
}

std::int32_t Compress_Dxt1_Image(const std::uint8_t* pixels, std::int32_t width,
                                 std::int32_t height, std::uint8_t* out, std::int32_t quality) {
  return CompressImage(pixels, width, height, out, quality, squish::kDxt1, kDxt1BlockBytes);
}

std::int32_t Compress_Dxt3_Image(const std::uint8_t* pixels, std::int32_t width,
                                 std::int32_t height, std::uint8_t* out, std::int32_t quality) {
  return CompressImage(pixels, width, height, out, quality, squish::kDxt3, kDxt35BlockBytes);
}

std::int32_t Compress_Dxt5_Image(const std::uint8_t* pixels, std::int32_t width,
                                 std::int32_t height, std::uint8_t* out, std::int32_t quality) {
  return CompressImage(pixels, width, height, out, quality, squish::kDxt5, kDxt35BlockBytes);
}

std::int32_t Compute_Image_Reflectivity(const std::uint8_t* pixels, std::int32_t width,
                                        std::int32_t height, float* rgb,
                                        std::int32_t /*quality*/) {
  if (pixels == nullptr || rgb == nullptr || width < 1 || height < 1) return kDxtBadArgument;
  // Count each channel's byte values, then weigh the counts: exact and fast.
  // Runs of pixels are counted on any thread, each into its own counts, and
  // the counts added up: whole numbers, so the same at any thread count.
  using Counts = std::array<std::array<std::int64_t, 256>, 3>;  // red, green, blue
  const std::int64_t n = static_cast<std::int64_t>(width) * height;
  const std::int64_t tasks = (n + kPixelsPerCountTask - 1) / kPixelsPerCountTask;
  std::vector<Counts> taskCounts(static_cast<std::size_t>(tasks));
  platform::ParallelFor(tasks, [&](std::int64_t task, int) {
    Counts& mine = taskCounts[static_cast<std::size_t>(task)];
    const std::int64_t end = std::min(n, (task + 1) * kPixelsPerCountTask);
    for (std::int64_t i = task * kPixelsPerCountTask; i < end; ++i) {
      const std::uint8_t* p = pixels + i * kBytesPerPixel;
      ++mine[0][p[2]];
      ++mine[1][p[1]];
      ++mine[2][p[0]];
    }
  });
  Counts counts{};
  for (const Counts& part : taskCounts) {
    for (std::size_t channel = 0; channel < counts.size(); ++channel) {
      for (std::size_t c = 0; c < 256; ++c) counts[channel][c] += part[channel][c];
    }
  }
  const auto& linear = LinearTable();
  for (std::size_t channel = 0; channel < counts.size(); ++channel) {
    double sum = 0.0;
    for (std::size_t c = 0; c < linear.size(); ++c) {
      sum += linear[c] * static_cast<double>(counts[channel][c]);
    }
    rgb[channel] += static_cast<float>(sum / static_cast<double>(n));
  }
  return kDxtOk;
}

std::int32_t Create_Reflectivity(std::int32_t frames, std::int32_t faces, std::int32_t slices,
                                 float* rgb, std::int32_t /*quality*/) {
  if (rgb == nullptr || frames < 1 || faces < 1 || slices < 1) return kDxtBadArgument;
  const double images = static_cast<double>(frames) * faces * slices;
  for (int channel = 0; channel < 3; ++channel) {
    rgb[channel] = static_cast<float>(rgb[channel] / images);
  }
  return kDxtOk;
}

}  // namespace dxt
