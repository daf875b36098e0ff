/*
 * Tests for platform::PictureSurface covering how the border, appearance and container unit turn
 * set sizes into outer and inner sizes, and how resizes and clears act on the persistent image.
 * Further tests cover how PaintPicture copies, clips, stretches and reports refused memory
 * requests, along with AutoSize and Draw. Solid and MakePlain build the pictures and the plain
 * blue surface the tests start from. Fixtures undo the twips-per-pixel override and the
 * memory-request refusal after each case.
 */
#include "platform/picture_surface.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/memory_requests.h"
#include "platform/resample.h"
#include "platform/screen.h"

namespace {

using platform::PictureSurface;

// OleColor stores red in the low byte, so 0xFF0000 is blue.
constexpr platform::OleColor kBlue = 0xFF0000;  // 0x00BBGGRR
const QRgb kBlueRgb = qRgb(0, 0, 255);
const QRgb kRedRgb = qRgb(255, 0, 0);

QImage Solid(int w, int h, QRgb colour) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// A flat surface without border, w x h pixels, cleared to blue.
void MakePlain(PictureSurface& s, int w, int h) {
  s.SetBorderStyle(PictureSurface::kBorderNone);
  s.SetAppearance(PictureSurface::kAppearanceFlat);
  s.SetBackColor(kBlue);
  s.SetWidth(static_cast<float>(w));
  s.SetHeight(static_cast<float>(h));
  // Cls comes last so the image is cleared at the final size with the blue back colour.
  s.Cls();
}

// setWidth and setHeight go in; width and height are the outer size read back; scaleWidth and
// scaleHeight are the inner pixel size.
struct SizeCase {
  std::string name;
  PictureSurface::ContainerUnit unit;
  float twipsPerPixel;
  std::int16_t border;
  std::int16_t appearance;
  float setWidth, setHeight;
  float width, height;            // outer, container units
  float scaleWidth, scaleHeight;  // inner, pixels
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class PictureSurfaceSizes : public testing::TestWithParam<SizeCase> {
 protected:
  // Puts the twips-per-pixel override back to 0, 0 so a case's setting does not carry into later
  // tests.
  void TearDown() override { platform::OverrideTwipsPerPixel(0, 0); }
};

TEST_P(PictureSurfaceSizes, OuterAndInnerSizeAndImage) {
  const SizeCase& c = GetParam();
  platform::OverrideTwipsPerPixel(c.twipsPerPixel, c.twipsPerPixel);
  PictureSurface s;
  s.SetContainerUnit(c.unit);
  s.SetBorderStyle(c.border);
  s.SetAppearance(c.appearance);
  s.SetWidth(c.setWidth);
  s.SetHeight(c.setHeight);
  EXPECT_FLOAT_EQ(s.Width(), c.width);
  EXPECT_FLOAT_EQ(s.Height(), c.height);
  EXPECT_FLOAT_EQ(s.ScaleWidth(), c.scaleWidth);
  EXPECT_FLOAT_EQ(s.ScaleHeight(), c.scaleHeight);
  // An inner size of zero in either direction leaves no image at all.
  if (c.scaleWidth > 0 && c.scaleHeight > 0) {
    EXPECT_EQ(s.Image().size(), QSize(static_cast<int>(c.scaleWidth), static_cast<int>(c.scaleHeight)));
    EXPECT_EQ(s.Image().format(), QImage::Format_RGB32);
  } else {
    EXPECT_TRUE(s.Image().isNull());
  }
}

using U = PictureSurface::ContainerUnit;
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureSurfaceSizes,
    testing::Values(
        SizeCase{"PixelsNoBorder", U::Pixels, 15, 0, 0, 100, 50, 100, 50, 100, 50},
        SizeCase{"PixelsFlatBorder", U::Pixels, 15, 1, 0, 100, 50, 100, 50, 98, 48},
        SizeCase{"Pixels3DBorder", U::Pixels, 15, 1, 1, 100, 50, 100, 50, 96, 46},
        SizeCase{"PixelsRoundTiesToEven", U::Pixels, 15, 0, 0, 10.5f, 11.5f, 10, 12, 10, 12},
        SizeCase{"TwipsPreview", U::Twips, 15, 0, 0, 15360, 7680, 15360, 7680, 1024, 512},
        SizeCase{"TwipsRoundToWholePixels", U::Twips, 15, 0, 0, 1000, 20, 1005, 15, 67, 1},
        SizeCase{"TwipsAt120Dpi", U::Twips, 12, 0, 0, 1200, 240, 1200, 240, 100, 20},
        SizeCase{"NegativeIsEmpty", U::Pixels, 15, 0, 0, -5, 8, 0, 8, 0, 8},
        SizeCase{"BorderLargerThanSurface", U::Pixels, 15, 1, 1, 3, 8, 3, 8, 0, 4}),
    [](const auto& info) { return info.param.name; });

TEST(PictureSurface, NotANumberLeavesTheSizeAlone) {
  PictureSurface s;
  MakePlain(s, 20, 10);
  // A NaN width is ignored, leaving the earlier 20.
  s.SetWidth(std::nanf(""));
  EXPECT_FLOAT_EQ(s.Width(), 20);
}

TEST(PictureSurface, ResizingKeepsTheTopLeftAndFillsNewAreaWithBackColor) {
  PictureSurface s;
  MakePlain(s, 4, 4);
  s.PaintPicture(Solid(4, 4, kRedRgb), 0, 0);
  s.SetWidth(6);
  s.SetHeight(5);
  const QImage grown = s.Image();
  // Growing keeps the old 4 x 4 red pixels at the top left and fills the new column and row with
  // the back colour.
  EXPECT_EQ(grown.pixel(3, 3), kRedRgb);
  EXPECT_EQ(grown.pixel(5, 0), kBlueRgb);
  EXPECT_EQ(grown.pixel(0, 4), kBlueRgb);

  s.SetWidth(2);
  s.SetHeight(2);
  // Shrinking keeps the top-left 2 x 2.
  EXPECT_EQ(s.Image(), Solid(2, 2, kRedRgb));
}

TEST(PictureSurface, ClsFillsWithBackColorAndShowsThePicture) {
  PictureSurface s;
  MakePlain(s, 6, 6);
  s.PaintPicture(Solid(6, 6, kRedRgb), 0, 0);
  s.Cls();
  EXPECT_EQ(s.Image(), Solid(6, 6, kBlueRgb));

  // Once a picture is set, Cls shows it at the top left over the back colour. Pixel (1, 2) lies
  // inside the 2 x 3 picture, while (2, 2) and (1, 3) lie just outside.
  s.SetPicture(Solid(2, 3, qRgb(0, 255, 0)));
  s.PaintPicture(Solid(6, 6, kRedRgb), 0, 0);
  s.Cls();
  EXPECT_EQ(s.Image().pixel(1, 2), qRgb(0, 255, 0));
  EXPECT_EQ(s.Image().pixel(2, 2), kBlueRgb);
  EXPECT_EQ(s.Image().pixel(1, 3), kBlueRgb);
}

// Resizes and clears are carried out when the image is next used; what they
// leave must not depend on that.
TEST(PictureSurface, DeferredClearAndResizeKeepTheirColourAndSource) {
  PictureSurface s;
  MakePlain(s, 4, 4);
  s.Cls();
  // 0x0000FF is red in OleColor order. It is set after the clear, yet the clear still uses blue.
  s.SetBackColor(0x0000FF);  // red, set after the clear
  EXPECT_EQ(s.Image(), Solid(4, 4, kBlueRgb));

  s.SetWidth(6);
  s.SetBackColor(kBlue);  // after the resize
  // The new column takes red, the colour current at the resize, not the blue set afterwards.
  EXPECT_EQ(s.Image().pixel(5, 0), kRedRgb);

  // A picture that covers the whole surface is shared, not changed: later
  // drawing on the surface leaves the picture as it was.
  const QImage source = Solid(6, 4, qRgb(0, 255, 0));
  s.PaintPicture(source, 0, 0);
  EXPECT_EQ(s.Image(), source);
  s.Cls();
  s.PaintPicture(Solid(2, 2, kRedRgb), 1, 1);
  EXPECT_EQ(source, Solid(6, 4, qRgb(0, 255, 0)));
  EXPECT_EQ(s.Image().pixel(0, 0), kBlueRgb);
  EXPECT_EQ(s.Image().pixel(2, 2), kRedRgb);
}

TEST(PictureSurface, PersistentImageIsOpaque) {
  PictureSurface s;
  MakePlain(s, 2, 1);
  const QImage image = s.Image();
  // The fourth byte of each 4-byte pixel is alpha and must be 0xFF.
  EXPECT_EQ(image.constScanLine(0)[3], 0xFF);
  EXPECT_EQ(image.constScanLine(0)[7], 0xFF);
}

TEST(PictureSurface, PaintPictureCopiesAtItsOwnSizeClippedWithoutBlending) {
  PictureSurface s;
  MakePlain(s, 4, 4);
  QImage picture(3, 3, QImage::Format_ARGB32);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) picture.setPixel(x, y, qRgba(10 * x, 10 * y, 100, 128));
  }
  // Placed at y = -1, picture row 0 is clipped, so surface row 0 shows picture row 1. Alpha 128 is
  // dropped instead of blended, and picture column 2 falls at x = 4, off the surface.
  s.PaintPicture(picture, 2, -1);
  const QImage image = s.Image();
  EXPECT_EQ(image.pixel(2, 0), qRgb(0, 10, 100));   // picture (0, 1), not blended
  EXPECT_EQ(image.pixel(3, 1), qRgb(10, 20, 100));  // picture (1, 2)
  EXPECT_EQ(image.pixel(1, 0), kBlueRgb);
  EXPECT_EQ(image.pixel(2, 2), kBlueRgb);
}

TEST(PictureSurface, PaintPictureStretchesWithTheResampler) {
  PictureSurface s;
  MakePlain(s, 10, 8);
  QImage picture(2, 1, QImage::Format_RGB32);
  picture.setPixel(0, 0, kRedRgb);
  picture.setPixel(1, 0, qRgb(0, 255, 0));
  // The 2 x 1 picture is stretched into the 8 x 4 area at (1, 2), and that area must equal the
  // resampler's output exactly.
  s.PaintPicture(picture, 1, 2, 8, 4);

  const QImage expected = platform::ResampleLinearLight(picture, 8, 4);
  EXPECT_EQ(s.Image().copy(1, 2, 8, 4), expected);
  EXPECT_EQ(s.Image().pixel(0, 0), kBlueRgb);
  EXPECT_EQ(s.Image().pixel(9, 7), kBlueRgb);
  EXPECT_GT(qRed(s.Image().pixel(1, 2)), 200);
  EXPECT_GT(qGreen(s.Image().pixel(8, 5)), 200);
}

TEST(PictureSurface, PaintPictureOfNoSizeOrNoPictureDrawsNothing) {
  PictureSurface s;
  MakePlain(s, 4, 4);
  // Zero width, a height of 0.4 that rounds to nothing, a null picture and a position far off the
  // surface all return true without drawing.
  EXPECT_TRUE(s.PaintPicture(Solid(2, 2, kRedRgb), 0, 0, 0, 4));
  EXPECT_TRUE(s.PaintPicture(Solid(2, 2, kRedRgb), 0, 0, 4, 0.4f));
  EXPECT_TRUE(s.PaintPicture(QImage(), 0, 0, 4, 4));
  EXPECT_TRUE(s.PaintPicture(Solid(2, 2, kRedRgb), 1e20f, 0));
  EXPECT_EQ(s.Image(), Solid(4, 4, kBlueRgb));
}

struct MemoryCase {
  std::string name;
  // prepare runs on a fresh 6 x 4 surface already showing red; paint returns what PaintPicture
  // reported.
  std::function<void(PictureSurface&)> prepare;  // from a 6 x 4 plain surface showing red
  std::function<bool(PictureSurface&)> paint;
};

void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

class PaintPictureMemory : public testing::TestWithParam<MemoryCase> {
 protected:
  // Grants all requests again so a refusal left by a failed case cannot reach other tests.
  void TearDown() override { platform::GrantAllMemoryRequests(); }
};

TEST_P(PaintPictureMemory, RunningOutIsReportedAndDrawsNothing) {
  // Every memory request of the drawing is refused in turn: each time the
  // paint says so, and the image keeps no part of the picture (it is as it
  // was, or empty when memory for it ran out).
  const MemoryCase& c = GetParam();
  // Each run gets a new, identically prepared surface, so runs cannot affect each other.
  const auto prepared = [&c] {
    auto s = std::make_unique<PictureSurface>();
    MakePlain(*s, 6, 4);
    s->PaintPicture(Solid(6, 4, kRedRgb), 0, 0);
    c.prepare(*s);
    return s;
  };
  // What the surface shows before the paint, once its pending resize or
  // clear is done.
  const QImage before = prepared()->Image();
  const std::unique_ptr<PictureSurface> good = prepared();
  // First counts the memory requests made by a successful paint, which must change the image.
  platform::GrantAllMemoryRequests();  // counts from here
  ASSERT_TRUE(c.paint(*good));
  const std::int64_t requests = platform::MemoryRequestsMade();
  ASSERT_GE(requests, 1);
  ASSERT_NE(good->Image(), before);

  // Then, for each count k below that total, the first k requests are granted and the rest are
  // refused.
  for (std::int64_t granted = 0; granted < requests; ++granted) {
    SCOPED_TRACE("requests granted: " + std::to_string(granted));
    const std::unique_ptr<PictureSurface> s = prepared();
    platform::RefuseMemoryRequestsAfter(granted);
    EXPECT_FALSE(c.paint(*s));
    const QImage after = s->Image();
    platform::GrantAllMemoryRequests();
    // A refused paint must leave the image either as it was before or null, never partly drawn.
    EXPECT_TRUE(after.isNull() || after == before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PaintPictureMemory,
    testing::Values(
        MemoryCase{"StretchOverTheWholeAfterAClear", [](PictureSurface& s) { s.Cls(); },
                   [](PictureSurface& s) { return s.PaintPicture(Solid(3, 3, qRgb(0, 255, 0)), 0, 0, 6, 4); }},
        MemoryCase{"StretchOntoAPartAfterAResize", [](PictureSurface& s) { s.SetWidth(7); },
                   [](PictureSurface& s) { return s.PaintPicture(Solid(3, 3, qRgb(0, 255, 0)), 1, 1, 4, 2); }},
        MemoryCase{"CopyOfAPictureToConvert", [](PictureSurface& s) { s.Cls(); s.SetHeight(5); },
                   [](PictureSurface& s) {
                     return s.PaintPicture(Solid(3, 3, qRgb(0, 255, 0)).convertToFormat(QImage::Format_RGB888), 1, 1);
                   }}),
    [](const auto& info) { return info.param.name; });

TEST(PictureSurface, AutoSizeFitsTheSurfaceToThePicture) {
  PictureSurface s;
  s.SetBorderStyle(PictureSurface::kBorderFixedSingle);
  s.SetAppearance(PictureSurface::kAppearance3D);
  s.SetWidth(50);
  s.SetHeight(50);

  // With AutoSize off, setting a picture leaves the outer size at 50.
  s.SetPicture(Solid(10, 6, kRedRgb));  // AutoSize off: the size stays
  EXPECT_FLOAT_EQ(s.Width(), 50);

  s.SetAutoSize(true);
  // Turning AutoSize on fits the surface to the 10 x 6 picture plus the 3D border's 2 pixels per
  // side: 14 x 10.
  EXPECT_FLOAT_EQ(s.Width(), 14);
  EXPECT_FLOAT_EQ(s.Height(), 10);
  s.SetPicture(Solid(7, 9, kRedRgb));
  EXPECT_FLOAT_EQ(s.ScaleWidth(), 7);
  EXPECT_FLOAT_EQ(s.ScaleHeight(), 9);
  // With AutoSize on, a new picture resizes the inner area to 7 x 9 and shows it.
  EXPECT_EQ(s.Image(), Solid(7, 9, kRedRgb));
}

TEST(PictureSurface, DrawShowsTheBorderAroundThePersistentImage) {
  PictureSurface s;
  s.SetBorderStyle(PictureSurface::kBorderFixedSingle);
  s.SetAppearance(PictureSurface::kAppearanceFlat);
  s.SetBackColor(kBlue);
  s.SetWidth(6);
  s.SetHeight(5);
  s.Cls();

  QImage out(6, 5, QImage::Format_RGB32);
  out.fill(Qt::white);
  QPainter painter(&out);
  // Draw paints the border onto the white target as a 1-pixel black frame, with the blue
  // persistent image inside it.
  s.Draw(painter, out.rect());
  painter.end();
  EXPECT_EQ(out.pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(out.pixel(5, 4), qRgb(0, 0, 0));
  EXPECT_EQ(out.pixel(1, 1), kBlueRgb);
  EXPECT_EQ(out.pixel(4, 3), kBlueRgb);
}

}  // namespace
