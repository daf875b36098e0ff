/*
 * Tests the blending and device-context layer of the platform. It covers how a BlendFunction packs
 * into a 32-bit value, and how AlphaBlendImage mixes rectangles of QImages at a constant alpha or
 * refuses, leaving the destination untouched. It then covers AlphaBlend between Hdc handles, which
 * DeviceContextTarget resolves to control surfaces, picture surfaces or windows from
 * WindowDeviceContext. Reading a window gives its own painting without the controls on it, and a
 * window refuses to be drawn into. Handles are stable while their object lives, resolve to nothing
 * afterwards and are not reused.
 */
#include "platform/alpha_blend.h"

#include <QPainter>
#include <QPalette>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

#include "platform/control_surface.h"
#include "platform/picture_surface.h"
#include "test_support.h"

namespace {

using platform::BlendFunction;
using platform::PackBlendFunction;
using testing_support::PixelAt;
using testing_support::Rgb;

// Only the constant alpha is set; the other fields stay as a default-constructed BlendFunction has
// them.
std::int32_t ConstantAlpha(int alpha) {
  BlendFunction f;
  f.SourceConstantAlpha = static_cast<std::uint8_t>(alpha);
  return PackBlendFunction(f);
}

QImage Filled(int w, int h, QRgb rgb) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(rgb);
  return image;
}

TEST(BlendFunction, PacksItsFourBytesLittleEndian) {
  BlendFunction f;
  f.BlendOp = 0x01;
  f.BlendFlags = 0x02;
  f.SourceConstantAlpha = 0xC8;
  f.AlphaFormat = 0x04;
  // BlendOp goes in the lowest byte, then BlendFlags, then SourceConstantAlpha, with AlphaFormat
  // in the highest: 0x04 C8 02 01.
  EXPECT_EQ(static_cast<std::uint32_t>(PackBlendFunction(f)), 0x04C80201u);
  // The round trip is checked on three of the four fields.
  const BlendFunction back = platform::UnpackBlendFunction(PackBlendFunction(f));
  EXPECT_EQ(back.BlendOp, 0x01);
  EXPECT_EQ(back.SourceConstantAlpha, 0xC8);
  EXPECT_EQ(back.AlphaFormat, 0x04);
}

TEST(AlphaBlend, MixesSourceAndDestinationAtTheConstantAlpha) {
  struct Row {
    const char* name;
    int alpha;
    QRgb expected;  // source 200,100,0 over destination 0,50,250
  };
  // At 128, each channel is source × 128 plus destination × 127, divided by 255. Blue, for
  // example, is 250 × 127 / 255 = 124.5, which rounds to 125.
  const Row rows[] = {
      {"0 keeps the destination", 0, qRgb(0, 50, 250)},
      {"255 copies the source", 255, qRgb(200, 100, 0)},
      {"128 mixes", 128, qRgb(100, 75, 125)},
  };
  for (const Row& r : rows) {
    // A 2 by 2 source corner is blended onto the destination's centre, so pixel (0, 0) shows
    // whether anything outside the rectangle was touched.
    QImage dst = Filled(4, 4, qRgb(0, 50, 250));
    const QImage src = Filled(4, 4, qRgb(200, 100, 0));
    ASSERT_TRUE(platform::AlphaBlendImage(dst, QRect(1, 1, 2, 2), src, QRect(0, 0, 2, 2), ConstantAlpha(r.alpha)))
        << r.name;
    EXPECT_EQ(PixelAt(dst, 1, 1), r.expected) << r.name;
    EXPECT_EQ(PixelAt(dst, 0, 0), qRgb(0, 50, 250)) << r.name << ": outside the rectangle";
  }
}

TEST(AlphaBlend, ABlendThatCannotBeMadeChangesNothing) {
  const QImage src = Filled(4, 4, qRgb(255, 255, 255));
  BlendFunction bad_op;
  bad_op.BlendOp = 1;
  BlendFunction bad_format;
  bad_format.AlphaFormat = 2;
  struct Row {
    const char* name;
    QRect dst_rect;
    QRect src_rect;
    std::int32_t blend;
  };
  // A source rectangle from 2 to 5 runs past the 4-pixel image. BlendOp 1 and AlphaFormat 2 are
  // values the blend does not accept.
  const Row rows[] = {
      {"zero width", QRect(0, 0, 0, 2), QRect(0, 0, 0, 2), ConstantAlpha(255)},
      {"source beyond its image", QRect(0, 0, 3, 3), QRect(2, 2, 3, 3), ConstantAlpha(255)},
      {"unknown operation", QRect(0, 0, 2, 2), QRect(0, 0, 2, 2), PackBlendFunction(bad_op)},
      {"unknown alpha format", QRect(0, 0, 2, 2), QRect(0, 0, 2, 2), PackBlendFunction(bad_format)},
  };
  for (const Row& r : rows) {
    QImage dst = Filled(4, 4, qRgb(1, 2, 3));
    EXPECT_FALSE(platform::AlphaBlendImage(dst, r.dst_rect, src, r.src_rect, r.blend)) << r.name;
    EXPECT_EQ(PixelAt(dst, 0, 0), qRgb(1, 2, 3)) << r.name;
  }
}

TEST(AlphaBlend, ReachesSurfacesThroughTheirHandles) {
  // Two free-standing surfaces in pixels, each with its own handle.
  platform::ControlSurface source(nullptr, platform::ControlSurface::Unit::Pixels);
  platform::ControlSurface target(nullptr, platform::ControlSurface::Unit::Pixels);
  source.Move(0, 0, 6, 6);
  target.Move(0, 0, 6, 6);
  // OLE colours are written as 0xBBGGRR, so 0x0000FF is red.
  source.SetBackColor(0x0000FF);  // red
  target.SetBackColor(0x000000);
  ASSERT_NE(source.hDC(), target.hDC());
  EXPECT_EQ(platform::DeviceContextTarget(source.hDC()) != nullptr, true);

  EXPECT_TRUE(platform::AlphaBlend(target.hDC(), 1, 1, 2, 2, source.hDC(), 0, 0, 2, 2, ConstantAlpha(255)));
  EXPECT_EQ(PixelAt(target.Image(), 1, 1), qRgb(255, 0, 0));
  EXPECT_EQ(PixelAt(target.Image(), 3, 3), qRgb(0, 0, 0));

  // Handle 0 stands for no source, and the blend is refused.
  EXPECT_FALSE(platform::AlphaBlend(target.hDC(), 0, 0, 2, 2, 0, 0, 0, 2, 2, ConstantAlpha(255))) << "no source";

  platform::Hdc gone = 0;
  {
    platform::ControlSurface temporary;
    gone = temporary.hDC();
  }
  EXPECT_EQ(platform::DeviceContextTarget(gone), nullptr) << "a surface's handle ends with it";
}

constexpr QRgb kGrey = qRgb(0x64, 0x64, 0x64);
constexpr QRgb kGreen = qRgb(0, 255, 0);
constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kBlue = qRgb(0, 0, 255);

// A window that fills itself in grey and paints one green pixel at (5, 6)
// of its own; a blue control covers its top-left corner.
class PaintedWindow : public QWidget {
 public:
  // The background fill paints the grey, and paintEvent then adds the green pixel. The child
  // control covering pixels 0 to 19 must not appear when the window is read.
  PaintedWindow() {
    resize(60, 40);
    QPalette fill = palette();
    fill.setColor(QPalette::Window, QColor(kGrey));
    setPalette(fill);
    setAutoFillBackground(true);
    control_.Move(0, 0, 20, 20);
    control_.SetBackColor(0xFF0000);  // blue
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(5, 6, 1, 1, QColor(kGreen)); }

 private:
  // Parented to the window through the member initializer, so it is a child widget drawn over the
  // window's top-left corner.
  platform::ControlSurface control_{this, platform::ControlSurface::Unit::Pixels};
};

// A picture surface with a 3-D border (2 pixels a side), 36 x 36 pixels
// inside, red with one green pixel at (5, 6) of its persistent image.
std::unique_ptr<platform::PictureSurface> PaintedPicture() {
  auto picture = std::make_unique<platform::PictureSurface>();
  picture->SetBorderStyle(platform::PictureSurface::kBorderFixedSingle);
  picture->SetAppearance(platform::PictureSurface::kAppearance3D);
  // A 40-pixel outer size minus two pixels of border on each side leaves 36 inside, matching the
  // drawing below.
  picture->SetWidth(40);
  picture->SetHeight(40);
  QImage drawing = Filled(36, 36, kRed);
  drawing.setPixel(5, 6, kGreen);
  // The drawing goes into the persistent image, which is what the surface's handle reads.
  picture->PaintPicture(drawing, 0, 0);
  return picture;
}

TEST(DeviceContext, WindowsAndPictureSurfacesAreReadAtTheirOwnPixels) {
  PaintedWindow window;
  const auto picture = PaintedPicture();
  platform::PictureSurface cleared;  // its clearing is still pending when it is read
  cleared.SetBorderStyle(platform::PictureSurface::kBorderNone);
  cleared.SetWidth(10);
  cleared.SetHeight(10);
  cleared.SetBackColor(0xFF0000);  // blue
  cleared.Cls();

  struct Row {
    const char* name;
    platform::Hdc source;
    QRgb at_4_5;
    QRgb at_5_6;
    QRgb half_at_4_5;  // blended at 128 over black
  };
  // Grey at 128 over black gives 100 × 128 / 255 ≈ 50. Red and blue channels of 255 give 128.
  const Row rows[] = {
      {"window: its own drawing, not the control on it", platform::WindowDeviceContext(window), kGrey, kGreen, qRgb(50, 50, 50)},
      {"picture surface: its image inside the border", picture->hDC(), kRed, kGreen, qRgb(128, 0, 0)},
      {"picture surface just cleared", cleared.hDC(), kBlue, kBlue, qRgb(0, 0, 128)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_NE(r.source, 0);
    ASSERT_NE(platform::DeviceContextTarget(r.source), nullptr);
    platform::ControlSurface target(nullptr, platform::ControlSurface::Unit::Pixels);
    target.Move(0, 0, 6, 6);
    target.SetBackColor(0x000000);
    // Source (4, 5) lands on target (1, 1) and source (5, 6) on target (2, 2); for the picture
    // these are counted inside its border.
    EXPECT_TRUE(platform::AlphaBlend(target.hDC(), 1, 1, 2, 2, r.source, 4, 5, 2, 2, ConstantAlpha(255)));
    EXPECT_EQ(PixelAt(target.Image(), 1, 1), r.at_4_5);
    EXPECT_EQ(PixelAt(target.Image(), 2, 2), r.at_5_6);
    EXPECT_EQ(PixelAt(target.Image(), 3, 3), qRgb(0, 0, 0)) << "outside the blend";

    // A 1 by 1 blend at 128 onto the target's still-black corner gives the half values.
    EXPECT_TRUE(platform::AlphaBlend(target.hDC(), 0, 0, 1, 1, r.source, 4, 5, 1, 1, ConstantAlpha(128)));
    EXPECT_EQ(PixelAt(target.Image(), 0, 0), r.half_at_4_5);
  }
}

TEST(DeviceContext, APictureSurfaceKeepsWhatIsDrawnIntoItAWindowTakesNothing) {
  platform::ControlSurface source(nullptr, platform::ControlSurface::Unit::Pixels);
  source.Move(0, 0, 4, 4);
  source.SetBackColor(0xFF0000);  // blue

  const auto picture = PaintedPicture();
  // Source (0, 0) to (1, 1) is copied onto picture pixels (2, 3) to (3, 4) of the inner image.
  EXPECT_TRUE(platform::AlphaBlend(picture->hDC(), 2, 3, 2, 2, source.hDC(), 0, 0, 2, 2, ConstantAlpha(255)));
  const QImage drawn = picture->Image();
  EXPECT_EQ(PixelAt(drawn, 2, 3), kBlue);
  EXPECT_EQ(PixelAt(drawn, 3, 4), kBlue);
  EXPECT_EQ(PixelAt(drawn, 1, 3), kRed) << "outside the blend";
  EXPECT_EQ(PixelAt(drawn, 5, 6), kGreen);
  // Blending into the picture keeps its inner size at 36 by 36.
  EXPECT_EQ(picture->Image().size(), QSize(36, 36));

  // The source rectangle from 3 to 5 runs past the 4-pixel source.
  EXPECT_FALSE(platform::AlphaBlend(picture->hDC(), 0, 0, 2, 2, source.hDC(), 3, 3, 2, 2, ConstantAlpha(255)))
      << "a source beyond its image";
  EXPECT_EQ(PixelAt(picture->Image(), 0, 0), kRed) << "a refused blend changes nothing";

  PaintedWindow window;
  const platform::Hdc hdc = platform::WindowDeviceContext(window);
  EXPECT_FALSE(platform::AlphaBlend(hdc, 0, 0, 2, 2, source.hDC(), 0, 0, 2, 2, ConstantAlpha(255)))
      << "a window keeps no drawing";
  platform::ControlSurface target(nullptr, platform::ControlSurface::Unit::Pixels);
  target.Move(0, 0, 2, 2);
  // Reading the window still works, and shows its grey, not the blue that was refused.
  EXPECT_TRUE(platform::AlphaBlend(target.hDC(), 0, 0, 2, 2, hdc, 0, 0, 2, 2, ConstantAlpha(255)));
  EXPECT_EQ(PixelAt(target.Image(), 1, 1), kGrey) << "and shows none";
}

TEST(DeviceContext, OneHandleForEachWindowAndPictureForAsLongAsItLives) {
  PaintedWindow window;
  const auto picture = PaintedPicture();
  const platform::Hdc window_hdc = platform::WindowDeviceContext(window);
  const platform::Hdc picture_hdc = picture->hDC();
  // Asking again returns the same handle, not a new one, for both a window and a picture.
  EXPECT_EQ(platform::WindowDeviceContext(window), window_hdc) << "asked again";
  EXPECT_EQ(picture->hDC(), picture_hdc) << "asked again";
  EXPECT_NE(window_hdc, picture_hdc);

  platform::Hdc gone_window = 0;
  platform::Hdc gone_picture = 0;
  {
    QWidget temporary_window;
    platform::PictureSurface temporary_picture;
    gone_window = platform::WindowDeviceContext(temporary_window);
    gone_picture = temporary_picture.hDC();
    ASSERT_NE(platform::DeviceContextTarget(gone_window), nullptr);
    ASSERT_NE(platform::DeviceContextTarget(gone_picture), nullptr);
  }
  EXPECT_EQ(platform::DeviceContextTarget(gone_window), nullptr) << "a window's handle ends with it";
  EXPECT_EQ(platform::DeviceContextTarget(gone_picture), nullptr) << "a picture's handle ends with it";
  QWidget next_window;
  // A new window gets a new handle, so an old handle never resolves to a later object.
  EXPECT_NE(platform::WindowDeviceContext(next_window), gone_window) << "handles are not reused";
}

}  // namespace
