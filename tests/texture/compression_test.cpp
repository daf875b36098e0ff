/*
 * Checks that CompressMipmaps fills each level of a mipmap chain with DXT blocks, largest level
 * first, pumping messages and stepping the bound progress bar once per level, and that
 * ComputeReflectivity takes the mean linear colour of the full-size level. Each chain comes from
 * MakeMipmaps on an 8 x 8 picture, so it has four levels whose face data holds no nonzero byte
 * until compressed. The bar and the recorder write into one shared Log, and the tests compare its
 * entries in order: a message pump as "events", a read of the bar as "Value?n", a write as
 * "Value:=n".
 */
#include "texture/compression.h"

#include <squish.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "texture/mipmaps.h"
#include "texture_test_support.h"

namespace {

using texture_test::Log;
using texture_test::MakePlain;
using texture_test::ProgressRecorder;
using texture_test::RecordingBar;

// The chain of an 8 x 8 picture (levels 1, 2, 4 and 8 pixels square) made
// for `format`, before compression.
vtfmod::TextureState Chain(std::int32_t format, const QImage& picture) {
  platform::PictureSurface work;
  MakePlain(work, 1, 1);
  vtfmod::TextureState t;
  // EXPECT_TRUE rather than ASSERT_TRUE, because gtest's fatal assertions only work in functions
  // returning void and this one returns the chain.
  EXPECT_TRUE(vtfmod::MakeMipmaps(t, picture.width(), picture.height(), picture, work, format).ok());
  return t;
}

bool AllZero(const platform::ByteBuffer& bytes) {
  // True for empty data as well as zero-filled data, so a level counts as written once any byte of
  // it is nonzero.
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

TEST(CompressMipmaps, StepsTheBarOncePerLevelAfterLettingMessagesRun) {
  // 15 is the format the Dxt5 case below uses; the bar starts at 0 with a maximum of 4, one step
  // for each of the four levels.
  vtfmod::TextureState t = Chain(15, texture_test::Quadrants(8, 8));
  Log log;
  RecordingBar bar(log, 4, 0);
  ProgressRecorder recorder(&bar, log);
  ASSERT_TRUE(vtfmod::CompressMipmaps(t, 15).ok());
  EXPECT_EQ(log, (Log{"events", "Value?0", "Value:=1", "events", "Value?1", "Value:=2",
                      "events", "Value?2", "Value:=3", "events", "Value?3", "Value:=4"}));
  EXPECT_EQ(bar.Value(), 4);
}

TEST(CompressMipmaps, CompressesTheLargestLevelFirst) {
  vtfmod::TextureState t = Chain(15, texture_test::Quadrants(8, 8));
  std::vector<std::vector<bool>> doneAtYield;
  // The observer runs at each message pump and records which levels already hold blocks. The old
  // observer is put back before any assertion, so a failure cannot leave this lambda, which refers
  // to t, installed.
  auto previous = platform::SetDoEventsObserver([&] {
    std::vector<bool> done;
    for (const auto& level : t.Mipmaps) done.push_back(!AllZero(level.Frame[0].Face[0].Data));
    doneAtYield.push_back(done);
  });
  const platform::Status s = vtfmod::CompressMipmaps(t, 15);
  platform::SetDoEventsObserver(previous);
  ASSERT_TRUE(s.ok());
  // Index 3 is the 8 x 8 level: nothing is done at the first pump and that level alone is done by
  // the second, so each pump comes before its level is compressed and the largest goes first.
  EXPECT_EQ(doneAtYield, (std::vector<std::vector<bool>>{{false, false, false, false},
                                                         {false, false, false, true},
                                                         {false, false, true, true},
                                                         {false, true, true, true}}));
}

struct FormatCase {
  std::string name;
  std::int32_t format;
  int squishFlags;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class CompressMipmapsFormats : public testing::TestWithParam<FormatCase> {};

TEST_P(CompressMipmapsFormats, EachLevelDecodesToItsOwnPixels) {
  // A block of at most two colours decodes to within the 5-6-5 bit
  // endpoint precision (4 levels of 255) of its pixels.
  QImage picture(8, 8, QImage::Format_RGB32);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) picture.setPixel(x, y, x < 4 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
  }
  vtfmod::TextureState t = Chain(GetParam().format, picture);
  ASSERT_TRUE(vtfmod::CompressMipmaps(t, GetParam().format).ok());
  for (const vtf::VtfMipmap& level : t.Mipmaps) {
    const vtf::VtfFace& face = level.Frame[0].Face[0];
    std::vector<std::uint8_t> rgba(face.Pixels.size());
    squish::DecompressImage(rgba.data(), level.Width, level.Height, face.Data.data(), GetParam().squishFlags);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
      // face.Pixels holds four bytes a pixel in blue, green, red, fourth order, so libsquish's red
      // at i is compared with byte i + 2 and its blue with byte i.
      ASSERT_NEAR(rgba[i], face.Pixels[i + 2], 4) << level.Width << " byte " << i;
      ASSERT_NEAR(rgba[i + 1], face.Pixels[i + 1], 4) << level.Width << " byte " << i;
      ASSERT_NEAR(rgba[i + 2], face.Pixels[i], 4) << level.Width << " byte " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CompressMipmapsFormats,
                         testing::Values(FormatCase{"Dxt1", 13, squish::kDxt1},
                                         FormatCase{"Dxt3", 14, squish::kDxt3},
                                         FormatCase{"Dxt5", 15, squish::kDxt5}),
                         [](const auto& info) { return info.param.name; });

TEST(CompressMipmaps, AnotherFormatEncodesNothingButStillStepsTheBar) {
  // Format 0 is none of the three DXT formats above: each level's Data stays empty, yet the bar is
  // still stepped for every level.
  vtfmod::TextureState t = Chain(0, texture_test::Quadrants(8, 8));
  Log log;
  RecordingBar bar(log, 4, 0);
  ProgressRecorder recorder(&bar, log);
  ASSERT_TRUE(vtfmod::CompressMipmaps(t, 0).ok());
  EXPECT_EQ(bar.Value(), 4);
  for (const auto& level : t.Mipmaps) EXPECT_TRUE(level.Frame[0].Face[0].Data.empty());
}

TEST(CompressMipmaps, ABarAlreadyAtItsMaxStaysThere) {
  vtfmod::TextureState t = Chain(15, texture_test::Quadrants(8, 8));
  Log log;
  // The bar starts at its maximum of 2: each level still reads 2 and writes 3, yet the value stays
  // at 2, so a write past the maximum neither moves the bar nor fails the call.
  RecordingBar bar(log, 2, 2);
  ProgressRecorder recorder(&bar, log);
  ASSERT_TRUE(vtfmod::CompressMipmaps(t, 15).ok());
  EXPECT_EQ(log, (Log{"events", "Value?2", "Value:=3", "events", "Value?2", "Value:=3",
                      "events", "Value?2", "Value:=3", "events", "Value?2", "Value:=3"}));
  EXPECT_EQ(bar.Value(), 2);
}

TEST(CompressMipmaps, WithoutABarTheLevelsAreStillCompressed) {
  vtfmod::TextureState t = Chain(15, texture_test::Quadrants(8, 8));
  // A binding that yields no bar: the levels are still compressed. BindProgress({}) clears the
  // binding before the checks, so a failure here does not leave it in place.
  vtfmod::BindProgress([]() -> vtfmod::ProgressTarget* { return nullptr; });
  const platform::Status s = vtfmod::CompressMipmaps(t, 15);
  vtfmod::BindProgress({});
  ASSERT_TRUE(s.ok());
  for (const auto& level : t.Mipmaps) EXPECT_FALSE(AllZero(level.Frame[0].Face[0].Data));
}

TEST(CompressMipmaps, ABarThatCannotStepFurtherIsAnError) {
  vtfmod::TextureState t = Chain(15, texture_test::Quadrants(8, 8));
  Log log;
  constexpr std::int32_t kTop = std::numeric_limits<std::int32_t>::max();
  // At the largest int32 the next step would overflow: the log stops after the first read, the
  // call fails, and the 8 x 8 level, the one compressed first, is left unwritten.
  RecordingBar bar(log, kTop, kTop);
  ProgressRecorder recorder(&bar, log);
  const platform::Status s = vtfmod::CompressMipmaps(t, 15);
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(log, (Log{"events", "Value?2147483647"}));
  EXPECT_TRUE(AllZero(t.Mipmaps.back().Frame[0].Face[0].Data));
}

TEST(ComputeReflectivity, IsTheFullSizeLevelsMeanLinearColour) {
  // Left half white, right half black: 0.5 in every channel, whatever the
  // smaller levels hold.
  QImage picture(8, 8, QImage::Format_RGB32);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) picture.setPixel(x, y, x < 4 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
  }
  vtfmod::TextureState t = Chain(15, picture);
  // One frame of one face; the seeded 9.0 values must be replaced, not added to.
  t.VtfHeader.Frames = 1;
  t.FaceCount = 1;
  t.VtfHeader.Reflectivity = {9.0f, 9.0f, 9.0f};
  ASSERT_TRUE(vtfmod::ComputeReflectivity(t).ok());
  for (float r : t.VtfHeader.Reflectivity) EXPECT_FLOAT_EQ(r, 0.5f);
}

TEST(ComputeReflectivity, NoFramesOrFacesGiveZero) {
  vtfmod::TextureState t = Chain(15, texture_test::Solid(8, 8, qRgb(255, 255, 255)));
  // Zero frames or zero faces each succeed with a reflectivity of 0 in every channel.
  for (auto [frames, faces] : {std::pair<std::int16_t, std::int32_t>{0, 1}, {1, 0}}) {
    t.VtfHeader.Frames = frames;
    t.FaceCount = faces;
    t.VtfHeader.Reflectivity = {9.0f, 9.0f, 9.0f};
    ASSERT_TRUE(vtfmod::ComputeReflectivity(t).ok());
    EXPECT_EQ(t.VtfHeader.Reflectivity, (std::array<float, 3>{0, 0, 0})) << frames << faces;
  }
}

TEST(ComputeReflectivity, AFrameTheLevelLacksIsAnError) {
  vtfmod::TextureState t = Chain(15, texture_test::Solid(8, 8, qRgb(255, 255, 255)));
  // More frames than the chain was built with must be reported as an error, not read.
  t.VtfHeader.Frames = 2;
  t.FaceCount = 1;
  EXPECT_FALSE(vtfmod::ComputeReflectivity(t).ok());
}

}  // namespace
