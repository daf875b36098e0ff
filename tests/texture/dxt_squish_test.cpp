/*
 * Exercises the dxt compression entry points against libsquish: buffer sizes, the blue, green,
 * red, fourth byte order of their input, tile order and padding of partial tiles, argument checks,
 * byte-for-byte agreement with libsquish for the range, cluster and iterative fits, reflectivity
 * sums, and the best-fit mode. Pictures are built with Picture in that byte order. Where libsquish
 * must see the same pixels, bytes 0 and 2 of every pixel are swapped to give its red, green, blue,
 * alpha order, and libsquish's decoder turns the blocks back into pixels for the checks. Tests
 * that change the worker count set it back to the hardware thread count afterwards.
 */
#include "texture/dxt/dxt_squish.h"

#include <squish.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "bench/psnr.h"
#include "bench/sample_picture.h"
#include "platform/parallel.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// One pixel as the dxt functions read it; x is the fourth byte, which they take as alpha.
struct Bgrx {
  std::uint8_t b, g, r, x;
};

// A width x height picture in the library's layout, one colour per pixel
// from `colour(x, y)`.
template <typename F>
Bytes Picture(int width, int height, F colour) {
  // Rows top to bottom, pixels left to right, four bytes each, with no padding between rows.
  Bytes px;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Bgrx c = colour(x, y);
      px.push_back(c.b);
      px.push_back(c.g);
      px.push_back(c.r);
      px.push_back(c.x);
    }
  }
  return px;
}

Bytes Solid(int width, int height, Bgrx c) {
  return Picture(width, height, [c](int, int) { return c; });
}

// A smooth picture with every channel in use.
Bytes Gradient(int width, int height) {
  return Picture(width, height, [](int x, int y) {
    // Casts wrap each value modulo 256: at x = 31, y = 15 blue is 7 * 31 + 15 = 232, and green
    // swings between 28 and 228.
    return Bgrx{static_cast<std::uint8_t>(x * 7 + y), static_cast<std::uint8_t>(128 + 100 * std::sin(x * 0.2)),
                static_cast<std::uint8_t>(y * 5), 255};
  });
}

// Decodes blocks with libsquish into r, g, b, a bytes per pixel.
Bytes Decode(const Bytes& blocks, int width, int height, int flags) {
  // libsquish writes every pixel of the image, so the buffer must hold width * height * 4 bytes.
  Bytes rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  squish::DecompressImage(rgba.data(), width, height, blocks.data(), flags);
  return rgba;
}

// ---------------------------------------------------------------- sizes

struct SizeCase {
  std::string name;
  std::int32_t width, height;
  double dxt1, dxt35;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class BufferSizes : public testing::TestWithParam<SizeCase> {};

TEST_P(BufferSizes, BlocksAcrossTimesBlocksDownTimesBlockBytes) {
  const SizeCase& c = GetParam();
  // Sizes round up to whole 4 x 4 blocks: 5 x 5 is 2 x 2 blocks, 4 * 8 = 32 bytes for DXT1 and 4 *
  // 16 = 64 for DXT3 and DXT5; 16 x 11 is 4 x 3 blocks, 96 and 192.
  EXPECT_EQ(dxt::Get_Dxt1_Buffer_Size(c.width, c.height, dxt::kDxtClusterFit), c.dxt1);
  EXPECT_EQ(dxt::Get_Dxt3_Buffer_Size(c.width, c.height, dxt::kDxtClusterFit), c.dxt35);
  EXPECT_EQ(dxt::Get_Dxt5_Buffer_Size(c.width, c.height, dxt::kDxtClusterFit), c.dxt35);
}

// Largest: 32767 rounds up to 8192 blocks a side, 8192 * 8192 * 8 = 536870912 bytes for DXT1. A
// zero or negative side gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, BufferSizes,
    testing::Values(SizeCase{"OneByOne", 1, 1, 8, 16}, SizeCase{"TwoByTwo", 2, 2, 8, 16},
                    SizeCase{"FourByFour", 4, 4, 8, 16}, SizeCase{"FiveByFive", 5, 5, 32, 64},
                    SizeCase{"EightByThree", 8, 3, 16, 32},
                    SizeCase{"Thumbnail16x11", 16, 11, 96, 192},
                    SizeCase{"Side1024", 1024, 1024, 524288, 1048576},
                    SizeCase{"Side2048", 2048, 2048, 2097152, 4194304},
                    SizeCase{"Wide2048x100", 2048, 100, 102400, 204800},
                    SizeCase{"Largest", 32767, 32767, 536870912, 1073741824},
                    SizeCase{"NoWidth", 0, 5, 0, 0}, SizeCase{"Negative", 4, -4, 0, 0}),
    [](const auto& info) { return info.param.name; });

// ----------------------------------------------------------- compression

TEST(CompressDxt, ChannelsArriveAsBlueGreenRedFourth) {
  // Pure colours survive DXT exactly; a swapped red and blue would show.
  const Bytes px = Picture(8, 4, [](int x, int) {
    // In this byte order {0, 0, 255} is red, so decoded red must come back in byte 0; bytes 28 to
    // 31 are pixel 7, the last of the top row, which is blue.
    return x < 4 ? Bgrx{0, 0, 255, 255} : Bgrx{255, 0, 0, 255};  // red, then blue
  });
  Bytes out(64);
  ASSERT_EQ(dxt::Compress_Dxt5_Image(px.data(), 8, 4, out.data(), dxt::kDxtClusterFit), dxt::kDxtOk);
  const Bytes rgba = Decode(out, 8, 4, squish::kDxt5);
  EXPECT_EQ((std::array{rgba[0], rgba[1], rgba[2], rgba[3]}), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_EQ((std::array{rgba[28], rgba[29], rgba[30], rgba[31]}), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
}

TEST(CompressDxt, TilesGoLeftToRightThenDown) {
  // An 8 x 8 picture of four single-coloured quadrants: one block each.
  const std::array<Bgrx, 4> quadrant = {Bgrx{0, 0, 255, 255}, Bgrx{0, 255, 0, 255},
                                        Bgrx{255, 0, 0, 255}, Bgrx{255, 255, 255, 255}};
  // Quadrants are indexed top-left, top-right, bottom-left, bottom-right, and the eight-byte DXT1
  // blocks must appear in that same order.
  const Bytes px = Picture(8, 8, [&](int x, int y) { return quadrant[(y / 4) * 2 + x / 4]; });
  Bytes out(32);
  ASSERT_EQ(dxt::Compress_Dxt1_Image(px.data(), 8, 8, out.data(), dxt::kDxtClusterFit), dxt::kDxtOk);
  for (std::size_t block = 0; block < 4; ++block) {
    std::array<std::uint8_t, 64> rgba{};
    squish::Decompress(rgba.data(), out.data() + block * 8, squish::kDxt1);
    EXPECT_EQ(rgba[0], quadrant[block].r) << block;
    EXPECT_EQ(rgba[1], quadrant[block].g) << block;
    EXPECT_EQ(rgba[2], quadrant[block].b) << block;
  }
}

TEST(CompressDxt, PartialTilesRepeatTheLastColumnAndRow) {
  // 6 x 5: the right blocks hold two blue columns, the bottom blocks one
  // green row. Repeating them fills those blocks with one colour, so every
  // decoded pixel of the block, padding included, is exactly that colour.
  const Bytes px = Picture(6, 5, [](int x, int y) {
    if (y == 4) return Bgrx{0, 255, 0, 255};
    return x >= 4 ? Bgrx{255, 0, 0, 255} : Bgrx{0, 0, 255, 255};
  });
  // 6 x 5 makes 2 x 2 blocks of 16 bytes: offset 16 is the top-right block, covering x 4 to 5 and
  // y 0 to 3, and offset 32 is the bottom-left, whose only real row is y = 4.
  Bytes out(64);
  ASSERT_EQ(dxt::Compress_Dxt5_Image(px.data(), 6, 5, out.data(), dxt::kDxtClusterFit), dxt::kDxtOk);
  std::array<std::uint8_t, 64> rgba{};
  squish::Decompress(rgba.data(), out.data() + 16, squish::kDxt5);  // top right
  for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(rgba[i * 4 + 2], 255) << "pixel " << i;
  for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(rgba[i * 4 + 0], 0) << "pixel " << i;
  squish::Decompress(rgba.data(), out.data() + 32, squish::kDxt5);  // bottom left
  for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(rgba[i * 4 + 1], 255) << "pixel " << i;
  for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(rgba[i * 4 + 0], 0) << "pixel " << i;
}

TEST(CompressDxt, OneByOneFillsItsBlockWithItsColour) {
  const Bytes px = Solid(1, 1, Bgrx{0, 0, 255, 255});
  for (auto [compress, flags, bytes] :
       {std::tuple{&dxt::Compress_Dxt1_Image, int{squish::kDxt1}, 8},
        std::tuple{&dxt::Compress_Dxt3_Image, int{squish::kDxt3}, 16},
        std::tuple{&dxt::Compress_Dxt5_Image, int{squish::kDxt5}, 16}}) {
    // Even a 1 x 1 picture takes one whole block, so all 16 decoded pixels must be that colour.
    Bytes out(static_cast<std::size_t>(bytes));
    ASSERT_EQ(compress(px.data(), 1, 1, out.data(), dxt::kDxtClusterFit), dxt::kDxtOk);
    std::array<std::uint8_t, 64> rgba{};
    squish::Decompress(rgba.data(), out.data(), flags);
    for (std::size_t i = 0; i < 16; ++i) {
      EXPECT_EQ((std::array{rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], rgba[i * 4 + 3]}),
                (std::array<std::uint8_t, 4>{255, 0, 0, 255}))
          << "flags " << flags << " pixel " << i;
    }
  }
}

TEST(CompressDxt, FourthByteIsTheAlpha) {
  const Bytes px = Picture(4, 4, [](int x, int) {
    return Bgrx{90, 90, 90, static_cast<std::uint8_t>(x < 2 ? 0 : 255)};
  });
  // One 16-byte block serves both formats. Pixel 0 has alpha 0 and pixel 3, at byte 15, alpha 255.
  Bytes out(16);
  for (auto [compress, flags] : {std::pair{&dxt::Compress_Dxt3_Image, int{squish::kDxt3}},
                                 std::pair{&dxt::Compress_Dxt5_Image, int{squish::kDxt5}}}) {
    ASSERT_EQ(compress(px.data(), 4, 4, out.data(), dxt::kDxtClusterFit), dxt::kDxtOk);
    const Bytes rgba = Decode(out, 4, 4, flags);
    EXPECT_EQ(rgba[3], 0) << flags;
    EXPECT_EQ(rgba[15], 255) << flags;
  }
}

struct SameAsSquishCase {
  std::string name;
  std::int32_t quality;
  int fitFlag;
  int format;
  decltype(&dxt::Compress_Dxt1_Image) compress;
};

void PrintTo(const SameAsSquishCase& c, std::ostream* os) { *os << c.name; }

class SameAsSquish : public testing::TestWithParam<SameAsSquishCase> {};

TEST_P(SameAsSquish, BlocksEqualLibsquishOnTheSamePixels) {
  const SameAsSquishCase& c = GetParam();
  const int w = 32;
  const int h = 16;
  const Bytes bgrx = Gradient(w, h);
  Bytes rgba = bgrx;
  // Bytes 0 and 2 are swapped so libsquish reads the same pixels in red, green, blue, alpha order.
  // At 32 x 16 that makes 8 x 4 blocks.
  for (std::size_t i = 0; i < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);

  Bytes ours(static_cast<std::size_t>(squish::GetStorageRequirements(w, h, c.format)));
  Bytes theirs(ours.size());
  ASSERT_EQ(c.compress(bgrx.data(), w, h, ours.data(), c.quality), dxt::kDxtOk);
  squish::CompressImage(rgba.data(), w, h, theirs.data(), c.format | c.fitFlag);
  EXPECT_EQ(ours, theirs);
}

// Each quality constant is paired with the libsquish fit flag whose output it must equal byte for
// byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, SameAsSquish,
    testing::Values(
        SameAsSquishCase{"Dxt1Range", dxt::kDxtRangeFit, squish::kColourRangeFit, squish::kDxt1, &dxt::Compress_Dxt1_Image},
        SameAsSquishCase{"Dxt1Cluster", dxt::kDxtClusterFit, squish::kColourClusterFit, squish::kDxt1, &dxt::Compress_Dxt1_Image},
        SameAsSquishCase{"Dxt3Cluster", dxt::kDxtClusterFit, squish::kColourClusterFit, squish::kDxt3, &dxt::Compress_Dxt3_Image},
        SameAsSquishCase{"Dxt5Cluster", dxt::kDxtClusterFit, squish::kColourClusterFit, squish::kDxt5, &dxt::Compress_Dxt5_Image},
        SameAsSquishCase{"Dxt5Iterative", dxt::kDxtIterativeClusterFit, squish::kColourIterativeClusterFit, squish::kDxt5, &dxt::Compress_Dxt5_Image}),
    [](const auto& info) { return info.param.name; });

TEST(CompressDxt, BadArgumentsWriteNothing) {
  const Bytes px = Solid(4, 4, Bgrx{1, 2, 3, 255});
  // Filled with 0xAB so that any write by a rejected call would show. The last call passes a
  // quality the function rejects.
  Bytes out(16, 0xAB);
  const Bytes untouched = out;
  EXPECT_EQ(dxt::Compress_Dxt5_Image(nullptr, 4, 4, out.data(), dxt::kDxtClusterFit), dxt::kDxtBadArgument);
  EXPECT_EQ(dxt::Compress_Dxt5_Image(px.data(), 4, 4, nullptr, dxt::kDxtClusterFit), dxt::kDxtBadArgument);
  EXPECT_EQ(dxt::Compress_Dxt5_Image(px.data(), 0, 4, out.data(), dxt::kDxtClusterFit), dxt::kDxtBadArgument);
  EXPECT_EQ(dxt::Compress_Dxt1_Image(px.data(), 4, -1, out.data(), dxt::kDxtClusterFit), dxt::kDxtBadArgument);
  EXPECT_EQ(dxt::Compress_Dxt3_Image(px.data(), 4, 4, out.data(), 7), dxt::kDxtBadArgument);
  EXPECT_EQ(out, untouched);
}

// ---------------------------------------------------------- reflectivity

struct ReflectivityCase {
  std::string name;
  Bgrx colour;
  std::array<float, 3> rgb;
};

void PrintTo(const ReflectivityCase& c, std::ostream* os) { *os << c.name; }

class Reflectivity : public testing::TestWithParam<ReflectivityCase> {};

TEST_P(Reflectivity, MeanLinearColourInRedGreenBlueOrder) {
  const ReflectivityCase& c = GetParam();
  const Bytes px = Solid(5, 3, c.colour);
  std::array<float, 3> rgb{};
  ASSERT_EQ(dxt::Compute_Image_Reflectivity(px.data(), 5, 3, rgb.data(), dxt::kDxtClusterFit), dxt::kDxtOk);
  // Create_Reflectivity(1, 1, 1) divides by one, so the per-pixel mean comes back unchanged.
  // RedOnly has alpha 0, which shows alpha does not weigh the mean.
  ASSERT_EQ(dxt::Create_Reflectivity(1, 1, 1, rgb.data(), dxt::kDxtClusterFit), dxt::kDxtOk);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(rgb[i], c.rgb[i], 1e-4) << "channel " << i;
}

// (128 / 255) ^ 2.2 = 0.21953.
INSTANTIATE_TEST_SUITE_P(
    Cases, Reflectivity,
    testing::Values(ReflectivityCase{"White", {255, 255, 255, 255}, {1, 1, 1}},
                    ReflectivityCase{"Black", {0, 0, 0, 255}, {0, 0, 0}},
                    ReflectivityCase{"Grey128", {128, 128, 128, 255}, {0.21953f, 0.21953f, 0.21953f}},
                    ReflectivityCase{"RedOnly", {0, 0, 255, 0}, {1, 0, 0}},
                    ReflectivityCase{"BlueOnly", {255, 0, 0, 255}, {0, 0, 1}}),
    [](const auto& info) { return info.param.name; });

TEST(Reflectivity, IsTheMeanOverPixelsAndAddsToTheSums) {
  // Half white, half black: 0.5 a channel; a second image adds to it.
  const Bytes half = Picture(4, 2, [](int x, int) {
    const std::uint8_t v = x < 2 ? 255 : 0;
    return Bgrx{v, v, v, 255};
  });
  std::array<float, 3> rgb{};
  // Compute adds the image's mean into rgb rather than overwriting it, so a second call leaves 0.5
  // + 0.5 = 1 in each channel.
  ASSERT_EQ(dxt::Compute_Image_Reflectivity(half.data(), 4, 2, rgb.data(), dxt::kDxtClusterFit), dxt::kDxtOk);
  EXPECT_FLOAT_EQ(rgb[0], 0.5f);
  ASSERT_EQ(dxt::Compute_Image_Reflectivity(half.data(), 4, 2, rgb.data(), dxt::kDxtClusterFit), dxt::kDxtOk);
  EXPECT_FLOAT_EQ(rgb[1], 1.0f);
}

TEST(Reflectivity, ALargeImageIsCountedInPartsAtAnyThreadCount) {
  // More pixels than one counting task takes: the parts must add up to the
  // mean over every pixel, the same at one thread and at many.
  const int w = 700;
  const int h = 500;
  // 700 * 500 = 350000 pixels. Red comes from (x + y) % 256, green from y % 256 and blue from x %
  // 256, which matches the expected sums below.
  const Bytes px = Picture(w, h, [](int x, int y) {
    return Bgrx{static_cast<std::uint8_t>(x % 256), static_cast<std::uint8_t>(y % 256),
                static_cast<std::uint8_t>((x + y) % 256), 255};
  });
  std::array<double, 3> expected{};  // red, green, blue
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      expected[0] += std::pow(((x + y) % 256) / 255.0, 2.2);
      expected[1] += std::pow((y % 256) / 255.0, 2.2);
      expected[2] += std::pow((x % 256) / 255.0, 2.2);
    }
  }
  std::array<std::array<float, 3>, 2> results{};
  for (int run = 0; run < 2; ++run) {
    platform::SetWorkerCount(run == 0 ? 1 : 8);
    ASSERT_EQ(dxt::Compute_Image_Reflectivity(px.data(), w, h, results[run].data(), dxt::kDxtBestFit), dxt::kDxtOk);
  }
  platform::SetWorkerCount(static_cast<int>(std::thread::hardware_concurrency()));
  // Exact equality: the parts must be summed in an order that does not depend on the worker count.
  EXPECT_EQ(results[0], results[1]);
  for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(results[0][c], expected[c] / (w * h), 1e-6) << "channel " << c;
}

TEST(Reflectivity, CreateDividesByTheNumberOfImages) {
  std::array<float, 3> rgb = {3.0f, 1.5f, 6.0f};
  // The sums are divided by the product of the first three arguments, 2 * 3 * 1 = 6: 3 / 6 = 0.5,
  // 1.5 / 6 = 0.25, 6 / 6 = 1.
  ASSERT_EQ(dxt::Create_Reflectivity(2, 3, 1, rgb.data(), dxt::kDxtClusterFit), dxt::kDxtOk);
  EXPECT_FLOAT_EQ(rgb[0], 0.5f);
  EXPECT_FLOAT_EQ(rgb[1], 0.25f);
  EXPECT_FLOAT_EQ(rgb[2], 1.0f);
}

TEST(Reflectivity, BadArgumentsLeaveTheFloats) {
  const Bytes px = Solid(2, 2, Bgrx{255, 255, 255, 255});
  std::array<float, 3> rgb = {0.25f, 0.5f, 0.75f};
  const auto before = rgb;
  // Null pixels, zero height, null output, zero count and a negative count are each rejected
  // before rgb is touched.
  EXPECT_EQ(dxt::Compute_Image_Reflectivity(nullptr, 2, 2, rgb.data(), 0), dxt::kDxtBadArgument);
  EXPECT_EQ(dxt::Compute_Image_Reflectivity(px.data(), 2, 0, rgb.data(), 0), dxt::kDxtBadArgument);
  EXPECT_EQ(dxt::Compute_Image_Reflectivity(px.data(), 2, 2, nullptr, 0), dxt::kDxtBadArgument);
  EXPECT_EQ(dxt::Create_Reflectivity(0, 1, 1, rgb.data(), 0), dxt::kDxtBadArgument);
  EXPECT_EQ(dxt::Create_Reflectivity(1, 1, -2, rgb.data(), 0), dxt::kDxtBadArgument);
  EXPECT_EQ(rgb, before);
}

}  // namespace

namespace {

// ------------------------------------------------------------- best fit

// A detailed picture: a gradient under noise, with a partial tile at the
// right and bottom.
Bytes Detailed(int width, int height, std::uint8_t alpha) {
  std::uint32_t state = 12345;
  const auto noise = [&state] {
    // A linear congruential step from a fixed seed, so every call with the same size gives the
    // same picture. Its top five bits give 0 to 31.
    state = state * 1664525u + 1013904223u;
    return static_cast<int>(state >> 27);  // 0-31
  };
  // The lambda shares state by reference and draws three times a pixel, so values depend on
  // Picture visiting rows top to bottom and pixels left to right.
  return Picture(width, height, [&](int x, int y) {
    return Bgrx{static_cast<std::uint8_t>((x * 3 + noise()) % 256), static_cast<std::uint8_t>((y * 5 + noise()) % 256),
                static_cast<std::uint8_t>((x + y + noise()) % 256), alpha};
  });
}

struct FormatCase {
  std::string name;
  int format;
  decltype(&dxt::Compress_Dxt1_Image) compress;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class BestFit : public testing::TestWithParam<FormatCase> {
 protected:
  // Runs even when a test fails, so the worker count set inside a test never leaks into later
  // tests.
  void TearDown() override { platform::SetWorkerCount(static_cast<int>(std::thread::hardware_concurrency())); }
};

TEST_P(BestFit, SameBytesAtAnyThreadCount) {
  const FormatCase& c = GetParam();
  const int w = 70;
  const int h = 45;
  // 70 x 45 leaves partial tiles: 70 is 17 blocks plus 2 columns and 45 is 11 blocks plus 1 row,
  // 18 x 12 blocks in all.
  const Bytes px = Detailed(w, h, 255);
  Bytes one(static_cast<std::size_t>(squish::GetStorageRequirements(w, h, c.format)));
  Bytes many(one.size());
  platform::SetWorkerCount(1);
  ASSERT_EQ(c.compress(px.data(), w, h, one.data(), dxt::kDxtBestFit), dxt::kDxtOk);
  platform::SetWorkerCount(8);
  ASSERT_EQ(c.compress(px.data(), w, h, many.data(), dxt::kDxtBestFit), dxt::kDxtOk);
  // Best fit must give identical bytes whether one worker or eight do the blocks.
  EXPECT_EQ(one, many);
}

TEST_P(BestFit, ColoursCloserThanClusterFit) {
  // On a photograph-like picture, and on one of noise: as libsquish decodes
  // them, and DXT3 and DXT5 (whose colour blocks are always in four-colour
  // mode) as each graphics card decodes them.
  const FormatCase& c = GetParam();
  const int w = 128;
  const int h = 96;
  const QImage photo = orvanel::MakeSamplePicture(w, h);
  const Bytes photograph = Picture(w, h, [&photo](int x, int y) {
    const QRgb p = photo.pixel(x, y);
    return Bgrx{static_cast<std::uint8_t>(qBlue(p)), static_cast<std::uint8_t>(qGreen(p)),
                static_cast<std::uint8_t>(qRed(p)), 255};
  });
  for (const Bytes& px : {photograph, Detailed(w, h, 255)}) {
    Bytes rgba = px;
    // libsquish gets the same pixels, red and blue swapped into its order, and uses cluster fit
    // for the comparison.
    for (std::size_t i = 0; i < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
    Bytes ours(static_cast<std::size_t>(squish::GetStorageRequirements(w, h, c.format)));
    Bytes theirs(ours.size());
    ASSERT_EQ(c.compress(px.data(), w, h, ours.data(), dxt::kDxtBestFit), dxt::kDxtOk);
    squish::CompressImage(rgba.data(), w, h, theirs.data(), c.format | squish::kColourClusterFit);
    EXPECT_GT(bench::Psnr(px, Decode(ours, w, h, c.format)), bench::Psnr(px, Decode(theirs, w, h, c.format)));
    if (c.format == squish::kDxt1) continue;
    for (const dxt::CardDecoder d : dxt::kCardDecoders) {
      EXPECT_GT(bench::CardPsnr(px, w, h, ours.data(), d), bench::CardPsnr(px, w, h, theirs.data(), d))
          << dxt::CardDecoderName(d);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, BestFit,
                         testing::Values(FormatCase{"Dxt1", squish::kDxt1, &dxt::Compress_Dxt1_Image},
                                         FormatCase{"Dxt3", squish::kDxt3, &dxt::Compress_Dxt3_Image},
                                         FormatCase{"Dxt5", squish::kDxt5, &dxt::Compress_Dxt5_Image}),
                         [](const auto& info) { return info.param.name; });

struct AlphaCase {
  std::string name;
  int format;
  decltype(&dxt::Compress_Dxt1_Image) compress;
  std::uint8_t alpha;
  std::uint8_t decoded;
};

void PrintTo(const AlphaCase& c, std::ostream* os) { *os << c.name; }

class BestFitAlpha : public testing::TestWithParam<AlphaCase> {};

TEST_P(BestFitAlpha, OneAlphaComesBackAsTheFormatStoresIt) {
  const AlphaCase& c = GetParam();
  // Every pixel has the same alpha, so the colour search decides nothing about alpha. Out holds
  // four 16-byte blocks for the 8 x 8 picture.
  const Bytes px = Detailed(8, 8, c.alpha);
  Bytes out(64);
  ASSERT_EQ(c.compress(px.data(), 8, 8, out.data(), dxt::kDxtBestFit), dxt::kDxtOk);
  const Bytes rgba = Decode(out, 8, 8, c.format);
  for (std::size_t i = 3; i < rgba.size(); i += 4) ASSERT_EQ(rgba[i], c.decoded) << "byte " << i;
}

// DXT3 keeps 4 bits: 77 is 4.53 sixteenths of 255, so 5 * 17 = 85.
INSTANTIATE_TEST_SUITE_P(
    Cases, BestFitAlpha,
    testing::Values(AlphaCase{"Dxt5Opaque", squish::kDxt5, &dxt::Compress_Dxt5_Image, 255, 255},
                    AlphaCase{"Dxt5Clear", squish::kDxt5, &dxt::Compress_Dxt5_Image, 0, 0},
                    AlphaCase{"Dxt5Part", squish::kDxt5, &dxt::Compress_Dxt5_Image, 77, 77},
                    AlphaCase{"Dxt3Opaque", squish::kDxt3, &dxt::Compress_Dxt3_Image, 255, 255},
                    AlphaCase{"Dxt3Part", squish::kDxt3, &dxt::Compress_Dxt3_Image, 77, 85}),
    [](const auto& info) { return info.param.name; });

TEST(BestFitAlpha, MixedAlphaIsLibsquishsAlpha) {
  // Where alpha varies, the alpha half of each block is libsquish's.
  const Bytes px = Picture(8, 4, [](int x, int y) {
    return Bgrx{40, 90, 200, static_cast<std::uint8_t>(x * 30 + y * 7)};
  });
  Bytes rgba = px;
  for (std::size_t i = 0; i < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
  for (auto [compress, format] : {std::pair{&dxt::Compress_Dxt3_Image, int{squish::kDxt3}},
                                  std::pair{&dxt::Compress_Dxt5_Image, int{squish::kDxt5}}}) {
    Bytes ours(32);
    Bytes theirs(32);
    // 8 x 4 makes two 16-byte blocks. Only the first 8 bytes of each, the alpha half, are
    // compared; the colour halves may differ under best fit.
    ASSERT_EQ(compress(px.data(), 8, 4, ours.data(), dxt::kDxtBestFit), dxt::kDxtOk);
    squish::CompressImage(rgba.data(), 8, 4, theirs.data(), format | squish::kColourClusterFit);
    for (std::size_t block = 0; block < 2; ++block) {
      EXPECT_TRUE(std::equal(ours.begin() + 16 * block, ours.begin() + 16 * block + 8, theirs.begin() + 16 * block))
          << "format " << format << " block " << block;
    }
  }
}

TEST(BestFitDxt1, TransparentPixelsKeepLibsquishsBlock) {
  // Only libsquish's three-colour mode can make a pixel transparent.
  const Bytes px = Picture(4, 4, [](int x, int) {
    // Column 0 is fully transparent. Best fit must then give exactly libsquish's cluster-fit
    // block, and pixel 0 must decode with alpha 0.
    return Bgrx{30, 60, 90, static_cast<std::uint8_t>(x == 0 ? 0 : 255)};
  });
  Bytes rgba = px;
  for (std::size_t i = 0; i < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
  Bytes ours(8);
  Bytes theirs(8);
  ASSERT_EQ(dxt::Compress_Dxt1_Image(px.data(), 4, 4, ours.data(), dxt::kDxtBestFit), dxt::kDxtOk);
  squish::CompressImage(rgba.data(), 4, 4, theirs.data(), squish::kDxt1 | squish::kColourClusterFit);
  EXPECT_EQ(ours, theirs);
  EXPECT_EQ(Decode(ours, 4, 4, squish::kDxt1)[3], 0);
}

}  // namespace
