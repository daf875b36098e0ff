/*
 * Tests for vtfmod::CountMipmaps and vtfmod::MakeMipmaps. The parameterised chain cases build a
 * texture from a test picture, using a plain work surface. They check each level's size, header
 * count, byte counts and pixels against the whole source resampled straight to that level's size.
 * The format cases compare each level's data size with the matching dxt buffer-size function.
 * Single tests cover the order in which levels are drawn, as seen through the do-events observer,
 * and that a second call replaces the first chain. They also check that a work surface measuring
 * in twips is reported as an error.
 */
#include "texture/mipmaps.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/bitmap.h"
#include "platform/resample.h"
#include "texture/dxt/dxt_squish.h"
#include "texture_test_support.h"

namespace {

using texture_test::MakePlain;
using texture_test::Quadrants;
using Sizes = std::vector<std::pair<int, int>>;  // smallest level first

// Expected level count for a width x height source; name is what PrintTo and the instantiation
// lambda show as the case name.
struct CountCase {
  std::string name;
  std::int32_t width, height;
  std::int16_t levels;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class CountMipmaps : public testing::TestWithParam<CountCase> {};

TEST_P(CountMipmaps, OneLevelPerHalvingDownToOneByOne) {
  // Levels follow the longer side, halved with integer division until 1: 1023 gives 1023, 511, …,
  // 1 (10 levels), 2048x100 gives 12 and 32767 gives 15. A 0 x 0 source still counts one level.
  EXPECT_EQ(vtfmod::CountMipmaps(GetParam().width, GetParam().height), GetParam().levels);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CountMipmaps,
    testing::Values(CountCase{"OneByOne", 1, 1, 1}, CountCase{"ThreeByThree", 3, 3, 2},
                    CountCase{"Side1023", 1023, 1023, 10}, CountCase{"Side1024", 1024, 1024, 11},
                    CountCase{"Side2048", 2048, 2048, 12}, CountCase{"Wide1024x512", 1024, 512, 11},
                    CountCase{"Tall1x2048", 1, 2048, 12}, CountCase{"Wide2048x100", 2048, 100, 12},
                    CountCase{"Largest", 32767, 32767, 15}, CountCase{"NoSize", 0, 0, 1}),
    [](const auto& info) { return info.param.name; });

// Deterministic noise: neighbouring pixels unrelated, so that a level made
// any other way than from the whole source would show.
QImage Noise(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  // Fixed seed, so every run builds the same picture and the expected pixels stay stable.
  std::uint32_t state = 12345u;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      // Linear congruential step; unsigned overflow wraps modulo 2^32, and the top three bytes of
      // the state become red, green and blue.
      state = state * 1664525u + 1013904223u;
      row[x] = qRgb(static_cast<int>(state >> 24), static_cast<int>((state >> 16) & 0xFF),
                    static_cast<int>((state >> 8) & 0xFF));
    }
  }
  return image;
}

// levels lists the expected sizes smallest first, matching the order of t.Mipmaps; picture
// defaults to the quadrant test picture.
struct ChainCase {
  std::string name;
  int width, height;
  Sizes levels;
  QImage (*picture)(int, int) = Quadrants;
};

void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

class MakeMipmapsChain : public testing::TestWithParam<ChainCase> {};

TEST_P(MakeMipmapsChain, LevelsHoldTheSourceStretchedToTheirSizes) {
  const ChainCase& c = GetParam();
  const QImage source = c.picture(c.width, c.height);
  platform::PictureSurface work;
  // The work surface starts at 5 x 5, unrelated to the source, so the test also shows that
  // MakeMipmaps resizes it for each level.
  MakePlain(work, 5, 5);
  vtfmod::TextureState t;
  ASSERT_TRUE(vtfmod::MakeMipmaps(t, c.width, c.height, source, work, 15).ok());

  // The header count and the stored chain must agree with each other and with the expected list.
  ASSERT_EQ(t.VtfHeader.MipmapCount, c.levels.size());
  ASSERT_EQ(t.Mipmaps.size(), c.levels.size());
  for (std::size_t i = 0; i < c.levels.size(); ++i) {
    SCOPED_TRACE("level " + std::to_string(i));
    const auto [w, h] = c.levels[i];
    const vtf::VtfMipmap& level = t.Mipmaps[i];
    EXPECT_EQ(level.Width, w);
    EXPECT_EQ(level.Height, h);
    ASSERT_EQ(level.Frame.size(), 1u);
    ASSERT_EQ(level.Frame[0].Face.size(), 1u);
    const vtf::VtfFace& face = level.Frame[0].Face[0];
    EXPECT_EQ(face.Bitmap.bmWidth, w);
    EXPECT_EQ(face.Bitmap.bmHeight, h);
    EXPECT_EQ(face.Bitmap.bmWidthBytes, 4 * w);
    // With format 15 each face has the DXT5 buffer size for its own w x h, and its Data buffer is
    // expected to be all zeros.
    EXPECT_EQ(face.DataSize, dxt::Get_Dxt5_Buffer_Size(w, h, 0));
    EXPECT_EQ(face.Data, platform::ByteBuffer(static_cast<std::size_t>(face.DataSize), 0));

    // Drawn from the full-size source, at the level's own size.
    const QImage expected = platform::ResampleLinearLight(source, w, h);
    platform::PixelBytes pixels(static_cast<std::size_t>(4 * w * h));
    // The expected pixels are read back as 4 bytes per pixel, which is the layout compared against
    // face.Pixels.
    platform::GetBitmapBits(expected, static_cast<std::int64_t>(pixels.size()), pixels.data());
    EXPECT_EQ(face.Pixels, pixels);
  }
  // The work surface is left holding the smallest level.
  EXPECT_EQ(work.Image().size(), QSize(1, 1));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MakeMipmapsChain,
    testing::Values(
        ChainCase{"OneByOne", 1, 1, {{1, 1}}},
        ChainCase{"ThreeByThree", 3, 3, {{1, 1}, {3, 3}}},
        ChainCase{"Side1023", 1023, 1023,
                  {{1, 1}, {3, 3}, {7, 7}, {15, 15}, {31, 31}, {63, 63}, {127, 127}, {255, 255}, {511, 511}, {1023, 1023}}},
        ChainCase{"Wide2048x100", 2048, 100,
                  {{1, 1}, {2, 1}, {4, 1}, {8, 1}, {16, 1}, {32, 1}, {64, 3}, {128, 6}, {256, 12}, {512, 25}, {1024, 50}, {2048, 100}}},
        ChainCase{"Photo526x389", 526, 389,
                  {{1, 1}, {2, 1}, {4, 3}, {8, 6}, {16, 12}, {32, 24}, {65, 48}, {131, 97}, {263, 194}, {526, 389}}},
        // The sizes that divide the source are made together in one pass;
        // each must still be the whole source stretched on its own.
        ChainCase{"Noise1024", 1024, 1024,
                  {{1, 1}, {2, 2}, {4, 4}, {8, 8}, {16, 16}, {32, 32}, {64, 64}, {128, 128}, {256, 256}, {512, 512},
                   {1024, 1024}},
                  Noise},
        ChainCase{"NoiseWide2048x100", 2048, 100,
                  {{1, 1}, {2, 1}, {4, 1}, {8, 1}, {16, 1}, {32, 1}, {64, 3}, {128, 6}, {256, 12}, {512, 25}, {1024, 50}, {2048, 100}},
                  Noise},
        ChainCase{"NoiseSide1023", 1023, 1023,
                  {{1, 1}, {3, 3}, {7, 7}, {15, 15}, {31, 31}, {63, 63}, {127, 127}, {255, 255}, {511, 511}, {1023, 1023}},
                  Noise}),
    [](const auto& info) { return info.param.name; });

// size is the buffer-size function for the format, or nullptr where no data bytes are expected.
struct FormatCase {
  std::string name;
  std::int32_t format;
  double (*size)(std::int32_t, std::int32_t, std::int32_t);
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class MakeMipmapsFormats : public testing::TestWithParam<FormatCase> {};

TEST_P(MakeMipmapsFormats, EachLevelGetsItsOwnByteCount) {
  const FormatCase& c = GetParam();
  platform::PictureSurface work;
  MakePlain(work, 1, 1);
  vtfmod::TextureState t;
  // A 6 x 6 source gives three levels: 6, 3 and 1.
  ASSERT_TRUE(vtfmod::MakeMipmaps(t, 6, 6, Quadrants(6, 6), work, c.format).ok());
  ASSERT_EQ(t.Mipmaps.size(), 3u);
  for (const vtf::VtfMipmap& level : t.Mipmaps) {
    const vtf::VtfFace& face = level.Frame[0].Face[0];
    // A null size function means the expected data size is 0.
    const double expected = c.size != nullptr ? c.size(level.Width, level.Height, 0) : 0.0;
    EXPECT_EQ(face.DataSize, expected) << level.Width;
    EXPECT_EQ(face.Data.size(), static_cast<std::size_t>(expected)) << level.Width;
    // Pixels keep 4 bytes per pixel whatever the compressed format.
    EXPECT_EQ(face.Pixels.size(), static_cast<std::size_t>(4 * level.Width * level.Height));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MakeMipmapsFormats,
                         testing::Values(FormatCase{"Dxt1", 13, dxt::Get_Dxt1_Buffer_Size},
                                         FormatCase{"Dxt3", 14, dxt::Get_Dxt3_Buffer_Size},
                                         FormatCase{"Dxt5", 15, dxt::Get_Dxt5_Buffer_Size},
                                         FormatCase{"Rgba8888HasNoData", 0, nullptr},
                                         FormatCase{"Format16HasNoData", 16, nullptr}),
                         [](const auto& info) { return info.param.name; });

TEST(MakeMipmaps, EachLevelYieldsFirstWithTheLargerLevelsDone) {
  platform::PictureSurface work;
  MakePlain(work, 1, 1);
  vtfmod::TextureState t;
  std::vector<std::vector<bool>> drawnAtYield;
  // The observer runs on every yield and records which levels already have a frame. The previous
  // observer is restored before the ASSERT below, so a failed status cannot leave this one
  // installed.
  auto previous = platform::SetDoEventsObserver([&] {
    std::vector<bool> drawn;
    for (const auto& level : t.Mipmaps) drawn.push_back(!level.Frame.empty());
    drawnAtYield.push_back(drawn);
  });
  const platform::Status s = vtfmod::MakeMipmaps(t, 8, 8, Quadrants(8, 8), work, 15);
  platform::SetDoEventsObserver(previous);
  ASSERT_TRUE(s.ok());
  // An 8 x 8 source has four levels. Each yield comes before a level is drawn, largest first, so
  // the 1 x 1 level is never seen drawn.
  EXPECT_EQ(drawnAtYield, (std::vector<std::vector<bool>>{{false, false, false, false},
                                                          {false, false, false, true},
                                                          {false, false, true, true},
                                                          {false, true, true, true}}));
}

TEST(MakeMipmaps, ASecondChainReplacesTheFirst) {
  platform::PictureSurface work;
  MakePlain(work, 1, 1);
  vtfmod::TextureState t;
  ASSERT_TRUE(vtfmod::MakeMipmaps(t, 16, 16, Quadrants(16, 16), work, 15).ok());
  // The second chain, 4 x 2 at format 13, has three levels (4x2, 2x1, 1x1). The 4 x 2 level takes
  // one 8-byte DXT1 block.
  ASSERT_TRUE(vtfmod::MakeMipmaps(t, 4, 2, texture_test::Solid(4, 2, qRgb(9, 8, 7)), work, 13).ok());
  EXPECT_EQ(t.VtfHeader.MipmapCount, 3);
  ASSERT_EQ(t.Mipmaps.size(), 3u);
  EXPECT_EQ(t.Mipmaps[2].Width, 4);
  EXPECT_EQ(t.Mipmaps[2].Frame[0].Face[0].Data.size(), 8u);
  // The solid colour survives resampling to 1 x 1. The bytes come out blue, green, red, alpha.
  EXPECT_EQ(t.Mipmaps[0].Frame[0].Face[0].Pixels, (platform::PixelBytes{7, 8, 9, 255}));
}

TEST(MakeMipmaps, AWorkSurfaceMeasuringInTwipsIsAnError) {
  // Its sizes would be taken as twips: the drawn image could not match the
  // level, and the compressor would read past the pixels.
  platform::PictureSurface work;
  MakePlain(work, 1, 1);
  // The container unit is switched after MakePlain has already sized the surface in pixels.
  work.SetContainerUnit(platform::PictureSurface::ContainerUnit::Twips);
  vtfmod::TextureState t;
  const platform::Status s = vtfmod::MakeMipmaps(t, 64, 64, Quadrants(64, 64), work, 15);
  EXPECT_FALSE(s.ok());
  // The error message names the level size that could not be drawn.
  EXPECT_TRUE(s.message().contains(QStringLiteral("64 x 64"))) << s.message().toStdString();
}

}  // namespace
