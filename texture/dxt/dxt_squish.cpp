#include "texture/dxt/dxt_squish.h"

#include <squish.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace dxt {
namespace {

constexpr std::int64_t kTile = 4;
constexpr std::int64_t kBytesPerPixel = 4;
constexpr std::int32_t kDxt1BlockBytes = 8;
constexpr std::int32_t kDxt35BlockBytes = 16;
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

// Gathers the 4 x 4 tile whose top-left pixel is (x0, y0) as squish wants it
// (r, g, b, a per pixel), repeating the last column and row past the edges.
void GatherTile(const std::uint8_t* pixels, std::int64_t width, std::int64_t height,
                std::int64_t x0, std::int64_t y0, std::array<squish::u8, 64>& tile) {
  std::size_t i = 0;
  for (std::int64_t py = 0; py < kTile; ++py) {
    const std::int64_t y = std::min(y0 + py, height - 1);
    for (std::int64_t px = 0; px < kTile; ++px) {
      const std::int64_t x = std::min(x0 + px, width - 1);
      const std::uint8_t* p = pixels + (y * width + x) * kBytesPerPixel;
      tile[i++] = p[2];
      tile[i++] = p[1];
      tile[i++] = p[0];
      tile[i++] = p[3];
    }
  }
}

std::int32_t CompressImage(const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                           std::uint8_t* out, std::int32_t quality, int format,
                           std::int32_t blockBytes) {
  int fit = 0;
  if (pixels == nullptr || out == nullptr || width < 1 || height < 1 ||
      !ColourFitFlags(quality, fit)) {
    return kDxtBadArgument;
  }
  const std::int64_t across = (width + kTile - 1) / kTile;
  const std::int64_t down = (height + kTile - 1) / kTile;
  const int flags = format | fit;
  // Every block is encoded on its own, so rows of blocks can go to any thread.
#pragma omp parallel for schedule(dynamic)
  for (std::int64_t by = 0; by < down; ++by) {
    std::array<squish::u8, 64> tile{};
    for (std::int64_t bx = 0; bx < across; ++bx) {
      GatherTile(pixels, width, height, bx * kTile, by * kTile, tile);
      squish::CompressMasked(tile.data(), 0xFFFF, out + (by * across + bx) * blockBytes, flags);
    }
  }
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
  std::array<std::array<std::int64_t, 256>, 3> counts{};  // red, green, blue
  const std::int64_t n = static_cast<std::int64_t>(width) * height;
  for (std::int64_t i = 0; i < n; ++i) {
    const std::uint8_t* p = pixels + i * kBytesPerPixel;
    ++counts[0][p[2]];
    ++counts[1][p[1]];
    ++counts[2][p[0]];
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
