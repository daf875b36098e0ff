/*
 * Tests vtfmod::BuildVtf, which builds a texture from a source PictureSurface, using a work
 * surface, and keeps it as the one texture returned by vtfmod::Texture(). BakeVtf and WriteVtfFile
 * turn that held texture into the bytes being compared. The fixture collects message-box texts
 * and, after each test, restores the box handler, memory-request granting and the twips override.
 * Failure cases first make a good texture and snapshot its bytes, then show that a refused build
 * leaves them, the work image and the progress log unchanged. Guard failures show a box; range,
 * memory and progress failures only return a message.
 */
#include "texture/build.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "bench/sample_picture.h"
#include "platform/memory_requests.h"
#include "platform/message_box.h"
#include "platform/parallel.h"
#include "platform/screen.h"
#include "texture/texture_state.h"
#include "texture/vtf_records.h"
#include "texture/vtf_file.h"
#include "texture_test_support.h"

namespace {

using platform::PictureSurface;
using texture_test::Log;
using texture_test::MakePlain;
using texture_test::MakeSource;
using texture_test::ProgressRecorder;
using texture_test::Quadrants;
using texture_test::RecordingBar;

// Flags and format used by most builds: eight-bit alpha and DXT5.
constexpr auto kEightBitAlpha = static_cast<std::int32_t>(vtf::kFlagEightBitAlpha);
constexpr std::int32_t kDxt5 = vtf::Code(vtf::VtfImageFormat::DXT5);

// Bakes the held texture. A failed bake yields a fixed marker, so such a result never equals real
// texture bytes.
QByteArray HeldBytes() {
  QByteArray bytes;
  if (!vtfmod::BakeVtf(vtfmod::Texture(), bytes).ok()) return QByteArrayLiteral("no texture");
  return bytes;
}

class BuildVtfTest : public testing::Test {
 protected:
  // Every message box raised during a test goes into boxes_ instead of being shown. The handler it
  // replaces is kept for TearDown.
  void SetUp() override {
    previousBox_ = platform::SetMessageBoxHandler([this](const QString& text) { boxes_.push_back(text); });
  }
  void TearDown() override {
    // Undoes every global the tests change, so that a memory limit or twips override never leaks
    // into the next test.
    platform::GrantAllMemoryRequests();
    platform::SetMessageBoxHandler(previousBox_);
    platform::OverrideTwipsPerPixel(0, 0);
  }

  // A first, good build, so that a failed one has something to keep.
  void BuildSomething() {
    PictureSurface src;
    PictureSurface work;
    // A 4 × 4 solid red texture, different from the 8 × 8 quadrants the failure cases try to
    // build.
    MakeSource(src, texture_test::Solid(4, 4, qRgb(200, 10, 10)), 4, 4);
    MakePlain(work, 1, 1);
    ASSERT_TRUE(vtfmod::BuildVtf(src, work, kEightBitAlpha, kDxt5, 1).ok());
  }

  // Message-box texts in the order they were raised.
  std::vector<QString> boxes_;
  platform::MessageBoxHandler previousBox_;
};

TEST_F(BuildVtfTest, ProgressStartsAfterTheChainAndStepsOncePerLevel) {
  PictureSurface src;
  PictureSurface work;
  MakeSource(src, Quadrants(8, 8), 8, 8);
  MakePlain(work, 1, 1);
  Log log;
  RecordingBar bar(log);
  {
    ProgressRecorder recorder(&bar, log);
    ASSERT_TRUE(vtfmod::BuildVtf(src, work, kEightBitAlpha, kDxt5, 1).ok());
  }
  // An 8 × 8 source has 4 levels (8, 4, 2, 1). The chain raises events once per level before
  // progress starts; then each level raises events, reads the value, and writes one more, ending
  // at 4 of 4.
  EXPECT_EQ(log, (Log{"events", "events", "events", "events",  // the chain, one per level
                      "Max:=4", "Value:=0",                    // then the progress start
                      "events", "Value?0", "Value:=1", "events", "Value?1", "Value:=2",
                      "events", "Value?2", "Value:=3", "events", "Value?3", "Value:=4"}));
  EXPECT_EQ(bar.Max(), 4);
  EXPECT_EQ(bar.Value(), 4);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(BuildVtfTest, FillsTheHeader) {
  PictureSurface src;
  PictureSurface work;
  MakeSource(src, Quadrants(8, 8), 8, 8);
  MakePlain(work, 1, 1);
  ASSERT_TRUE(vtfmod::BuildVtf(src, work, kEightBitAlpha, kDxt5, 1).ok());

  const vtfmod::TextureState& t = vtfmod::Texture();
  const vtf::VtfHeader& h = t.VtfHeader;
  EXPECT_EQ(h.Signature, (std::array<char, 4>{'V', 'T', 'F', '\0'}));
  EXPECT_EQ(h.Version, (std::array<std::int32_t, 2>{7, 1}));
  EXPECT_EQ(h.HeaderSize, 64);
  EXPECT_EQ(h.Width, 8);
  EXPECT_EQ(h.Height, 8);
  EXPECT_EQ(h.Flags, kEightBitAlpha);
  EXPECT_EQ(h.Frames, 1);
  EXPECT_EQ(h.FirstFrame, 0);
  EXPECT_FLOAT_EQ(h.BumpScale, 1.0f);
  EXPECT_EQ(h.HiFormat, kDxt5);
  // 8 → 4 → 2 → 1 gives 4 levels.
  EXPECT_EQ(h.MipmapCount, 4);
  EXPECT_EQ(h.LoFormat, 13);
  EXPECT_EQ(h.LoWidth, 8);
  EXPECT_EQ(h.LoHeight, 8);
  EXPECT_EQ(t.Depth, 0);
  EXPECT_EQ(t.FaceCount, 1);
  EXPECT_GT(h.Reflectivity[0], 0.0f);
  // Header, 32-byte thumbnail, levels of 16, 16, 16 and 64 bytes.
  EXPECT_EQ(HeldBytes().size(), 64 + 32 + 16 + 16 + 16 + 64);
}

// Builds the same picture with minor versions 1 and 2. Version 2's header is 16 bytes longer;
// bytes 0–7 and 16–62 match, bytes 8–15 and 63–79 carry the version-2 header values, and
// everything after the header is identical.
TEST_F(BuildVtfTest, MinorVersionTwoOnlyChangesTheHeader) {
  PictureSurface src;
  PictureSurface work;
  MakeSource(src, Quadrants(8, 8), 8, 8);
  MakePlain(work, 1, 1);
  ASSERT_TRUE(vtfmod::BuildVtf(src, work, kEightBitAlpha, kDxt5, 1).ok());
  const QByteArray v1 = HeldBytes();
  ASSERT_TRUE(vtfmod::BuildVtf(src, work, kEightBitAlpha, kDxt5, 2).ok());
  const QByteArray v2 = HeldBytes();

  EXPECT_EQ(vtfmod::Texture().VtfHeader.HeaderSize, 80);
  EXPECT_EQ(vtfmod::Texture().Depth, 1);
  ASSERT_EQ(v2.size(), v1.size() + 16);
  EXPECT_EQ(v2.mid(0, 8), v1.mid(0, 8));
  EXPECT_EQ(v2.mid(8, 8), QByteArray::fromHex("0200000050000000"));
  EXPECT_EQ(v2.mid(16, 47), v1.mid(16, 47));
  EXPECT_EQ(v2.mid(63, 17), QByteArray::fromHex("0100") + QByteArray(15, '\0'));
  EXPECT_EQ(v2.mid(80), v1.mid(64));
}

// A case names one surface setting that the build refuses, and spoil applies it to the source or
// the work surface.
struct GuardCase {
  std::string name;
  std::function<void(PictureSurface& src, PictureSurface& work)> spoil;
};

void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

class BuildVtfGuard : public BuildVtfTest, public testing::WithParamInterface<GuardCase> {};

// The work surface is 3 × 3, so any drawing on it would change its image. A refused build must
// report failure, mark itself shown, raise exactly one box with the text "error", record no
// progress, and keep the earlier texture.
TEST_P(BuildVtfGuard, ShowsErrorAndChangesNothing) {
  BuildSomething();
  const QByteArray before = HeldBytes();

  PictureSurface src;
  PictureSurface work;
  MakeSource(src, Quadrants(8, 8), 8, 8);
  MakePlain(work, 3, 3);
  GetParam().spoil(src, work);
  const QImage workBefore = work.Image();
  Log log;
  RecordingBar bar(log);
  platform::Status s = platform::Status::Ok();
  {
    ProgressRecorder recorder(&bar, log);
    s = vtfmod::BuildVtf(src, work, kEightBitAlpha, kDxt5, 1);
  }
  EXPECT_FALSE(s.ok());
  // shown() tells the caller the message was already displayed in a box.
  EXPECT_TRUE(s.shown());  // the box said it: the caller need not
  EXPECT_EQ(boxes_, std::vector<QString>{QStringLiteral("error")});
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(HeldBytes(), before);
  EXPECT_EQ(work.Image(), workBefore);
}

// Each case changes exactly one setting on one of the two surfaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuildVtfGuard,
    testing::Values(
        GuardCase{"SourceBorder", [](PictureSurface& s, PictureSurface&) { s.SetBorderStyle(1); }},
        GuardCase{"WorkBorder", [](PictureSurface&, PictureSurface& w) { w.SetBorderStyle(1); }},
        GuardCase{"SourceScaleModeTwips", [](PictureSurface& s, PictureSurface&) { s.SetScaleMode(1); }},
        GuardCase{"WorkScaleModeUser", [](PictureSurface&, PictureSurface& w) { w.SetScaleMode(0); }},
        GuardCase{"Source3D", [](PictureSurface& s, PictureSurface&) { s.SetAppearance(1); }},
        GuardCase{"Work3D", [](PictureSurface&, PictureSurface& w) { w.SetAppearance(1); }},
        GuardCase{"SourceAutoSize", [](PictureSurface& s, PictureSurface&) { s.SetAutoSize(true); }},
        GuardCase{"WorkAutoSize", [](PictureSurface&, PictureSurface& w) { w.SetAutoSize(true); }},
        GuardCase{"SourceWidthInTwips", [](PictureSurface& s, PictureSurface&) {
                    s.SetContainerUnit(PictureSurface::ContainerUnit::Twips);
                  }}),
    [](const auto& info) { return info.param.name; });

// With one twip per pixel across, the source's outer width equals its 8-pixel inner width, so the
// width check passes even though the height is given in twips.
TEST_F(BuildVtfTest, OnlyTheWidthsAreCompared) {
  // Outer height 120 twips over an inner height of 8 pixels: the guard
  // passes and the texture takes the outer height.
  platform::OverrideTwipsPerPixel(1, 15);
  PictureSurface src;
  PictureSurface work;
  src.SetContainerUnit(PictureSurface::ContainerUnit::Twips);
  MakeSource(src, Quadrants(8, 8), 8, 120);
  MakePlain(work, 1, 1);
  ASSERT_FLOAT_EQ(src.Height(), 120);
  ASSERT_FLOAT_EQ(src.ScaleHeight(), 8);
  ASSERT_TRUE(vtfmod::BuildVtf(src, work, kEightBitAlpha, kDxt5, 1).ok());
  // Both the header and the full-size level, the last mipmap, take the outer height of 120 as it
  // stands.
  EXPECT_EQ(vtfmod::Texture().VtfHeader.Height, 120);
  EXPECT_EQ(vtfmod::Texture().Mipmaps.back().Height, 120);
  EXPECT_TRUE(boxes_.empty());
}

// A case whose size or format the build must reject; only the format and the two dimensions vary.
struct RangeCase {
  std::string name;
  float twipsPerPixelY;  // 0: the source measures in pixels
  int width;
  float height;  // in the source's container units
  std::int32_t format;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class BuildVtfRange : public BuildVtfTest, public testing::WithParamInterface<RangeCase> {};

// Range errors return failure with a message but raise no box (shown() is false). No progress is
// recorded and neither the held texture nor the work image changes.
TEST_P(BuildVtfRange, IsAnErrorBeforeAnythingChanges) {
  const RangeCase& c = GetParam();
  BuildSomething();
  const QByteArray before = HeldBytes();

  PictureSurface src;
  PictureSurface work;
  if (c.twipsPerPixelY > 0) {
    platform::OverrideTwipsPerPixel(1, c.twipsPerPixelY);
    src.SetContainerUnit(PictureSurface::ContainerUnit::Twips);
  }
  // The source gets its inner size first, and then its outer height is set in the source's
  // container units.
  MakePlain(src, c.width, 8);
  src.SetHeight(c.height);
  MakePlain(work, 3, 3);
  const QImage workBefore = work.Image();
  Log log;
  RecordingBar bar(log);
  platform::Status s = platform::Status::Ok();
  {
    ProgressRecorder recorder(&bar, log);
    s = vtfmod::BuildVtf(src, work, kEightBitAlpha, c.format, 1);
  }
  EXPECT_FALSE(s.ok());
  EXPECT_FALSE(s.message().isEmpty());
  EXPECT_FALSE(s.shown());
  EXPECT_TRUE(boxes_.empty());
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(HeldBytes(), before);
  EXPECT_EQ(work.Image(), workBefore);
}

// HigherThan32767 fails because the texture takes the outer height: 32775 exceeds 32767 although
// the source is only 2185 pixels high. MoreThan2GiBOfPixels gives 32767 × 20000 = 655340000
// pixels, and × 4 bytes = 2621360000, which is above 2³¹.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuildVtfRange,
    testing::Values(RangeCase{"NoWidth", 0, 0, 8, kDxt5},
                    RangeCase{"NoHeight", 0, 8, 0, kDxt5},
                    RangeCase{"WiderThan32767", 0, 32768, 1, kDxt5},
                    RangeCase{"HigherThan32767", 15, 8, 32775, kDxt5},  // 2185 pixels of 15 twips
                    RangeCase{"MoreThan2GiBOfPixels", 2000, 32767, 20000, kDxt5},
                    RangeCase{"FormatRgba8888", 0, 8, 8, 0},
                    RangeCase{"FormatBgrx8888", 0, 8, 8, 16}),
    [](const auto& info) { return info.param.name; });

// Passing one surface as both source and work must give the same bytes as separate surfaces. So
// drawing on the work surface must not change what later levels read from the source.
TEST_F(BuildVtfTest, TheSourceMayAlsoBeTheWorkSurface) {
  // Every image is drawn from the source as it was when the build began.
  PictureSurface src;
  PictureSurface work;
  MakeSource(src, Quadrants(16, 16), 16, 16);
  MakePlain(work, 1, 1);
  ASSERT_TRUE(vtfmod::BuildVtf(src, work, kEightBitAlpha, kDxt5, 1).ok());
  const QByteArray separate = HeldBytes();

  PictureSurface both;
  MakeSource(both, Quadrants(16, 16), 16, 16);
  ASSERT_TRUE(vtfmod::BuildVtf(both, both, kEightBitAlpha, kDxt5, 1).ok());
  EXPECT_EQ(HeldBytes(), separate);
}

// Measures how many memory requests a good build makes, then repeats the build refusing the
// request after 0, 1, … grants. Each position must fail with "not enough memory", raise no box,
// and keep the earlier texture.
TEST_F(BuildVtfTest, MemoryRunningOutWhileDrawingFailsTheBuildAndKeepsTheTexture) {
  // Every memory request of a build (drawing an image, reading it back,
  // holding a level's compressed bytes) is refused in turn: each time the
  // build fails, says why, and the held texture stays as it was.
  PictureSurface src;
  PictureSurface work;
  MakeSource(src, Quadrants(8, 8), 8, 8);
  MakePlain(work, 3, 3);
  platform::GrantAllMemoryRequests();
  ASSERT_TRUE(vtfmod::BuildVtf(src, work, kEightBitAlpha, kDxt5, 1).ok());
  const std::int64_t requests = platform::MemoryRequestsMade();
  ASSERT_GE(requests, 5) << "the thumbnail and four levels are drawn";

  // Replaces the held texture with a different one, so a failed build that still stored its
  // partial result would change the snapshot.
  BuildSomething();
  const QByteArray before = HeldBytes();
  for (std::int64_t granted = 0; granted < requests; ++granted) {
    SCOPED_TRACE("requests granted: " + std::to_string(granted));
    platform::RefuseMemoryRequestsAfter(granted);
    const platform::Status s = vtfmod::BuildVtf(src, work, kEightBitAlpha, kDxt5, 1);
    // Granting is restored at once, so that HeldBytes and the next loop pass run without the
    // limit.
    platform::GrantAllMemoryRequests();
    EXPECT_FALSE(s.ok());
    EXPECT_TRUE(s.message().contains(QStringLiteral("not enough memory"))) << s.message().toStdString();
    EXPECT_FALSE(s.shown());
    EXPECT_EQ(HeldBytes(), before);
  }
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(BuildVtfTest, ASourceWhoseImageCannotBeMadeFailsTheBuild) {
  BuildSomething();
  const QByteArray before = HeldBytes();
  PictureSurface src;
  PictureSurface work;
  MakePlain(src, 8, 8);  // its cleared image is made when first read
  MakePlain(work, 3, 3);
  // Refusing from the first request makes creating the source's cleared image fail before any
  // drawing.
  platform::RefuseMemoryRequestsAfter(0);
  const platform::Status s = vtfmod::BuildVtf(src, work, kEightBitAlpha, kDxt5, 1);
  platform::GrantAllMemoryRequests();
  EXPECT_FALSE(s.ok());
  EXPECT_TRUE(s.message().contains(QStringLiteral("not enough memory"))) << s.message().toStdString();
  EXPECT_EQ(HeldBytes(), before);
}

// A bar that takes no writes and shows the largest value.
class StuckBar : public vtfmod::ProgressTarget {
 public:
  std::int32_t Max() const override { return std::numeric_limits<std::int32_t>::max(); }
  void SetMax(std::int32_t) override {}
  std::int32_t Value() const override { return std::numeric_limits<std::int32_t>::max(); }
  void SetValue(std::int32_t) override {}
};

// The overflowing step must fail the build and leave the earlier texture held.
TEST_F(BuildVtfTest, AProgressStepThatWouldOverflowFailsTheBuild) {
  BuildSomething();
  const QByteArray before = HeldBytes();
  PictureSurface src;
  PictureSurface work;
  MakeSource(src, Quadrants(8, 8), 8, 8);
  MakePlain(work, 1, 1);
  StuckBar bar;
  Log log;
  platform::Status s = platform::Status::Ok();
  {
    ProgressRecorder recorder(&bar, log);
    s = vtfmod::BuildVtf(src, work, kEightBitAlpha, kDxt5, 1);
  }
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(HeldBytes(), before);
}

// A build on threads of which only some could be started makes the texture
// of a build on all of them.
TEST_F(BuildVtfTest, ThreadsThatCannotStartDoNotChangeTheTexture) {
  const QImage picture = orvanel::MakeSamplePicture(768, 512);
  // A 768 × 512 picture drawn into a 512 × 512 source. Every build of it must give the same bytes.
  const auto build = [&picture] {
    PictureSurface src;
    PictureSurface work;
    MakeSource(src, picture, 512, 512);
    MakePlain(work, 1, 1);
    EXPECT_TRUE(vtfmod::BuildVtf(src, work, kEightBitAlpha, kDxt5, 1).ok());
    return HeldBytes();
  };
  // The worker count is saved so that it can be restored; the three test hooks are reset at the
  // end.
  const int threads = platform::WorkerCount();
  platform::SetWorkerCount(8);
  platform::SetFreeProcessorsForTests(8);  // every helper that runs is woken at once
  const QByteArray all = build();
  // Builds with none and with 2 of the 7 helper threads started must match the build on all 8
  // workers.
  for (int started : {0, 2}) {
    SCOPED_TRACE(std::to_string(started) + " of 7 helpers started");
    platform::LimitThreadStartsForTests(started);
    EXPECT_EQ(build(), all);
  }
  platform::LimitThreadStartsForTests(std::nullopt);
  platform::SetFreeProcessorsForTests(std::nullopt);
  platform::SetWorkerCount(threads);
}

// The first build uses format 14, version 2 and 16 × 16; the second uses flags 0, DXT5, version 1
// and a 4 × 2 blue picture. Every checked field must come from the second build.
TEST_F(BuildVtfTest, ASecondBuildReplacesEverythingOfTheFirst) {
  PictureSurface src;
  PictureSurface work;
  MakeSource(src, Quadrants(16, 16), 16, 16);
  MakePlain(work, 1, 1);
  ASSERT_TRUE(vtfmod::BuildVtf(src, work, kEightBitAlpha, 14, 2).ok());

  MakeSource(src, texture_test::Solid(4, 2, qRgb(0, 0, 255)), 4, 2);
  ASSERT_TRUE(vtfmod::BuildVtf(src, work, 0, kDxt5, 1).ok());

  const vtfmod::TextureState& t = vtfmod::Texture();
  EXPECT_EQ(t.VtfHeader.Width, 4);
  EXPECT_EQ(t.VtfHeader.Height, 2);
  EXPECT_EQ(t.VtfHeader.Flags, 0);
  EXPECT_EQ(t.VtfHeader.HiFormat, kDxt5);
  EXPECT_EQ(t.VtfHeader.Version[1], 1);
  EXPECT_EQ(t.VtfHeader.HeaderSize, 64);
  EXPECT_EQ(t.Depth, 0);
  EXPECT_EQ(t.VtfHeader.LoWidth, 4);
  EXPECT_EQ(t.VtfHeader.LoHeight, 2);
  EXPECT_EQ(t.LowResData.size(), 8u);
  // Pure blue gives (255/255)^2.2 = 1 for blue and 0 for red in the reflectivity.
  EXPECT_NEAR(t.VtfHeader.Reflectivity[2], 1.0f, 1e-6);
  EXPECT_NEAR(t.VtfHeader.Reflectivity[0], 0.0f, 1e-6);
  ASSERT_EQ(t.VtfHeader.MipmapCount, 3);
  ASSERT_EQ(t.Mipmaps.size(), 3u);
  // 4 × 2 halves to 2 × 1 and then 1 × 1, smallest first. Each level still takes one 16-byte
  // block.
  const std::vector<std::pair<int, int>> sizes = {{1, 1}, {2, 1}, {4, 2}};
  for (std::size_t i = 0; i < 3; ++i) {
    const vtf::VtfFace& face = t.Mipmaps[i].Frame[0].Face[0];
    EXPECT_EQ(std::pair(t.Mipmaps[i].Width, t.Mipmaps[i].Height), sizes[i]);
    EXPECT_EQ(face.Data.size(), 16u);
    for (std::size_t p = 0; p < face.Pixels.size(); p += 4) {
      // Pixels are blue-first, so byte 0 is blue (255) and byte 2 is red (0).
      EXPECT_EQ(face.Pixels[p], 255) << i;
      EXPECT_EQ(face.Pixels[p + 2], 0) << i;
    }
  }
  // Header 64 + 8-byte thumbnail + 3 levels × 16 = 120 bytes.
  EXPECT_EQ(HeldBytes().size(), 64 + 8 + 3 * 16);
}

// After a refused build, WriteVtfFile still writes the texture of the last good build, byte for
// byte.
TEST_F(BuildVtfTest, WritingAfterAFailedGuardWritesTheEarlierTexture) {
  BuildSomething();
  const QByteArray before = HeldBytes();
  PictureSurface src;
  PictureSurface work;
  MakeSource(src, Quadrants(8, 8), 8, 8);
  src.SetAppearance(1);
  MakePlain(work, 1, 1);
  EXPECT_FALSE(vtfmod::BuildVtf(src, work, kEightBitAlpha, kDxt5, 1).ok());

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("background01.vtf"));
  ASSERT_TRUE(vtfmod::WriteVtfFile(path).ok());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before);
}

}  // namespace
