/*
 * Tests the thumbnail step. LowResSize scales a picture so its longer side is 16 and keeps smaller
 * pictures as they are. MakeLowResImage draws the source at that size on the work surface, keeps
 * the drawn pixels and sets up a zero-filled DXT1 buffer. CompressLowResImage then encodes into
 * that buffer, and it fails when no thumbnail has been drawn.
 */
#include "texture/thumbnail.h"

#include <squish.h>

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/bitmap.h"
#include "platform/resample.h"
#include "texture/dxt/dxt_squish.h"
#include "texture_test_support.h"

namespace {

using texture_test::MakePlain;

// One size case: `name` becomes the test's name, `width` x `height` is the picture, and `loWidth`
// x `loHeight` is the expected thumbnail.
struct SizeCase {
  std::string name;
  std::int32_t width, height;
  int loWidth, loHeight;
};

// GoogleTest uses this to print a failing parameter by its name instead of its raw bytes.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class LowResSize : public testing::TestWithParam<SizeCase> {};

TEST_P(LowResSize, SixteenOnTheLongerSide) {
  const SizeCase& c = GetParam();
  EXPECT_EQ(vtfmod::LowResSize(c.width, c.height), QSize(c.loWidth, c.loHeight));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LowResSize,
    testing::Values(SizeCase{"Side1024", 1024, 1024, 16, 16}, SizeCase{"Side2048", 2048, 2048, 16, 16},
                    SizeCase{"Side16Stays", 16, 16, 16, 16}, SizeCase{"Side17", 17, 17, 16, 16},
                    SizeCase{"Side8Stays", 8, 8, 8, 8}, SizeCase{"OneByOne", 1, 1, 1, 1},
                    SizeCase{"Small15x4Stays", 15, 4, 15, 4}, SizeCase{"Wide20x10", 20, 10, 16, 8},
                    SizeCase{"Photo526x389", 526, 389, 16, 11}, SizeCase{"Photo389x526", 389, 526, 11, 16},
                    SizeCase{"Wide2048x100", 2048, 100, 16, 1}, SizeCase{"Tall100x2048", 100, 2048, 1, 16},
                    SizeCase{"Widest32767x1", 32767, 1, 16, 1}),
    [](const auto& info) { return info.param.name; });

TEST(MakeLowResImage, DrawsTheSourceAtThumbnailSizeWithADxt1Buffer) {
  const QImage source = texture_test::Quadrants(526, 389);
  platform::PictureSurface work;
  // The work surface starts at 3 x 3, so the check at the end shows that the build resizes it to
  // the thumbnail.
  MakePlain(work, 3, 3);
  vtfmod::TextureState t;
  ASSERT_TRUE(vtfmod::MakeLowResImage(t, 526, 389, source, work).ok());

  EXPECT_EQ(t.VtfHeader.LoWidth, 16);
  EXPECT_EQ(t.VtfHeader.LoHeight, 11);
  // 13 is the DXT1 format code.
  EXPECT_EQ(t.VtfHeader.LoFormat, 13);
  EXPECT_EQ(t.LowResBitmap.bmWidth, 16);
  EXPECT_EQ(t.LowResBitmap.bmHeight, 11);
  // A row holds 16 pixels of 4 bytes each.
  EXPECT_EQ(t.LowResBitmap.bmWidthBytes, 64);
  EXPECT_EQ(t.LowResData, std::vector<std::uint8_t>(96, 0));  // 4 x 3 blocks of 8 bytes

  // The expected pixels come from the same linear-light resample and the same bitmap read, so they
  // must match byte for byte.
  const QImage expected = platform::ResampleLinearLight(source, 16, 11);
  platform::PixelBytes pixels(16 * 11 * 4);
  platform::GetBitmapBits(expected, static_cast<std::int64_t>(pixels.size()), pixels.data());
  EXPECT_EQ(t.LowResPixels, pixels);
  EXPECT_EQ(work.Image().size(), QSize(16, 11));
}

TEST(CompressLowResImage, EncodesTheThumbnailAsDxt1) {
  platform::PictureSurface work;
  MakePlain(work, 1, 1);
  vtfmod::TextureState t;
  // A 1024 x 1024 texture gives a 16 x 16 thumbnail, which is 4 x 4 DXT1 blocks of 8 bytes, so 128
  // bytes.
  ASSERT_TRUE(vtfmod::MakeLowResImage(t, 1024, 1024, texture_test::Solid(64, 64, qRgb(255, 0, 0)), work).ok());
  ASSERT_TRUE(vtfmod::CompressLowResImage(t).ok());
  ASSERT_EQ(t.LowResData.size(), 128u);

  std::array<std::uint8_t, 16 * 16 * 4> rgba{};
  // Decoding the buffer must give back pure opaque red at every one of the 256 pixels.
  squish::DecompressImage(rgba.data(), 16, 16, t.LowResData.data(), squish::kDxt1);
  for (std::size_t i = 0; i < 256; ++i) {
    ASSERT_EQ((std::array{rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], rgba[4 * i + 3]}),
              (std::array<std::uint8_t, 4>{255, 0, 0, 255}))
        << "pixel " << i;
  }
}

// Only the header's thumbnail size is set and no pixels were drawn, so compression must fail and
// leave the buffer empty.
TEST(CompressLowResImage, WithoutADrawnThumbnailIsAnError) {
  vtfmod::TextureState t;
  t.VtfHeader.LoWidth = 16;
  t.VtfHeader.LoHeight = 16;
  EXPECT_FALSE(vtfmod::CompressLowResImage(t).ok());
  EXPECT_TRUE(t.LowResData.empty());
}

}  // namespace
