#pragma once
// DXT compression: the DXT1, DXT3 and DXT5 (S3TC) block encoders and the
// reflectivity of an image, as the texture writer calls them. The blocks
// are encoded by libsquish.
//
// Pixels: 4 bytes each, in the order { b, g, r, x, b, g, r, x, ... }, left
// to right, top row first, rows back to back (a row is 4 x width bytes).
// The fourth byte is the alpha: DXT3 and DXT5 store it, DXT1 makes a pixel
// below 128 transparent; an opaque picture has 255 there.
//
// Units: widths and heights are pixel counts (at least 1), sizes are bytes.
//
// Output: the published S3TC blocks, one per 4 x 4 tile, tiles left to
// right and top row first; 8 bytes a block for DXT1, 16 for DXT3 and DXT5.
// A partial tile at the right or bottom edge counts whole; its missing
// pixels repeat the image's last column and last row.
//
// Buffers: the caller owns every buffer; no pointer is kept after a call
// returns. A compressor's output needs room for the matching
// Get_DxtN_Buffer_Size bytes, and exactly that many are written.
//
// Thread-safety: the library has no state; calls from several threads may
// run at once on distinct output buffers. A compressor spreads its rows of
// blocks over the program's threads (platform/parallel.h); its output does
// not depend on how many.
//
// The last argument of every entry is the quality, one of the DxtQuality
// values: the colour fit that the compressors use. The size and
// reflectivity entries accept and ignore it.
//
// Results: the compressors and the reflectivity entries return kDxtOk, or
// kDxtBadArgument (a null buffer, a side below 1, an unknown quality, a
// count below 1) having written nothing.

#include <cstdint>

namespace dxt {

enum DxtQuality : std::int32_t {
  kDxtRangeFit = 0,             // fast, lower quality
  kDxtClusterFit = 1,           // libsquish's best colour fit for its speed
  kDxtIterativeClusterFit = 2,  // libsquish's slowest
  // Our own colour fit (colour_block.h): cluster fit's search over every
  // split of the block's colours, made fast, then polished against the
  // palette as decoded. DXT1 keeps the better of it and cluster fit per block.
  kDxtBestFit = 3,
};

enum DxtResult : std::int32_t {
  kDxtOk = 0,
  kDxtBadArgument = -1,
};

// The byte count of a width x height image in that format: blocks across x
// blocks down x bytes a block. 0 for a side below 1.
double Get_Dxt1_Buffer_Size(std::int32_t width, std::int32_t height, std::int32_t quality);
double Get_Dxt3_Buffer_Size(std::int32_t width, std::int32_t height, std::int32_t quality);
double Get_Dxt5_Buffer_Size(std::int32_t width, std::int32_t height, std::int32_t quality);

// Encodes the width x height image at `pixels` into `out`.
std::int32_t Compress_Dxt1_Image(const std::uint8_t* pixels, std::int32_t width,
                                 std::int32_t height, std::uint8_t* out, std::int32_t quality);
std::int32_t Compress_Dxt3_Image(const std::uint8_t* pixels, std::int32_t width,
                                 std::int32_t height, std::uint8_t* out, std::int32_t quality);
std::int32_t Compress_Dxt5_Image(const std::uint8_t* pixels, std::int32_t width,
                                 std::int32_t height, std::uint8_t* out, std::int32_t quality);

// ADDS the image's mean linear-light colour to rgb[0] (red), rgb[1] (green)
// and rgb[2] (blue): the mean over all pixels of (c / 255) ^ 2.2 per channel,
// as the game's own texture tools compute it (white 1.0, black 0.0). The
// caller zeroes the three floats before the first image.
std::int32_t Compute_Image_Reflectivity(const std::uint8_t* pixels, std::int32_t width,
                                        std::int32_t height, float* rgb, std::int32_t quality);

// Turns the sums of Compute_Image_Reflectivity over every image of a texture
// into its reflectivity: divides the three floats by frames x faces x slices.
std::int32_t Create_Reflectivity(std::int32_t frames, std::int32_t faces, std::int32_t slices,
                                 float* rgb, std::int32_t quality);

}  // namespace dxt
