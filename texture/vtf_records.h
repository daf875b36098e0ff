#pragma once
// The records of a VTF texture as the texture writer holds it: the file
// header, and per mipmap level its frames, per frame its faces, per face the
// pixels and the compressed bytes. Field widths are those of the file; the
// file itself is written field by field (vtf_file.h), never from memory.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/bitmap.h"
#include "platform/pixel_buffer.h"

namespace vtf {

// Image-format codes of the VTF standard that the writer knows.
enum class VtfImageFormat : std::int32_t {
  DXT1 = 13,
  DXT3 = 14,
  DXT5 = 15,
};

constexpr std::int32_t Code(VtfImageFormat format) { return static_cast<std::int32_t>(format); }

// Texture flags of the VTF standard used by the program.
constexpr std::uint32_t kFlagEightBitAlpha = 1u << 13;

constexpr std::int32_t kMajorVersion = 7;
constexpr std::int32_t kHeaderSizeV71 = 64;  // minor version 1 and below
constexpr std::int32_t kHeaderSizeV72 = 80;  // minor version 2 and above

struct VtfHeader {
  std::array<char, 4> Signature{};        // "VTF" and a zero
  std::array<std::int32_t, 2> Version{};  // major, minor
  std::int32_t HeaderSize = 0;            // bytes of header in the file
  std::int16_t Width = 0;                 // full-size level, pixels
  std::int16_t Height = 0;
  std::int32_t Flags = 0;  // texture-flag word, as the caller gives it
  std::int16_t Frames = 0;
  std::int16_t FirstFrame = 0;
  std::array<std::uint8_t, 4> Padding0{};
  std::array<float, 3> Reflectivity{};  // red, green, blue
  std::array<std::uint8_t, 4> Padding1{};
  float BumpScale = 0.0f;
  std::int32_t HiFormat = 0;  // format of every level's data
  std::uint8_t MipmapCount = 0;
  std::int32_t LoFormat = 0;  // format of the thumbnail
  std::uint8_t LoWidth = 0;
  std::uint8_t LoHeight = 0;
};

// One image of a level.
struct VtfFace {
  platform::BITMAP Bitmap;           // the work surface's bitmap when drawn
  platform::PixelBytes Pixels;       // b, g, r, x per pixel, rows from the top
  platform::ByteBuffer Data;         // the compressed bytes, DataSize of them
  double DataSize = 0.0;             // the DXT library's byte count
};

struct VtfFrame {
  std::vector<VtfFace> Face;
};

// One mipmap level.
struct VtfMipmap {
  std::int32_t Width = 0;  // pixels
  std::int32_t Height = 0;
  std::vector<VtfFrame> Frame;
};

}  // namespace vtf
