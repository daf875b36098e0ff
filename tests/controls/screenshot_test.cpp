// Each control in the settings the application's windows give it, drawn
// offscreen and checked by its pixels. The pictures are saved beside the
// test program for a person to look at.

#include <QDir>
#include <gtest/gtest.h>

#include "controls/elboton.h"
#include "controls/elcombo.h"
#include "controls/elframe.h"
#include "controls/elprogress.h"
#include "test_support.h"

namespace {

using testing_support::CountPixels;
using testing_support::CountPixelsNear;
using testing_support::Grab;
using testing_support::PixelAt;
using testing_support::Rgb;
using testing_support::ScopedTwipsPerPixel;

// Positions are given in twips and multiplied by this, so with ScopedTwipsPerPixel set to the same
// value each Move lands on whole pixels; for example, 117 * 15 twips is 117 pixels wide.
constexpr float kTwips = 15.0f;  // the layouts' scale

// ORVANEL_SCREENSHOT_DIR is a path defined by the build. A failed save is a non-fatal expectation,
// so the pixel checks still run.
void Save(const QImage& image, const char* name) {
  const QString path = QDir(QString::fromUtf8(ORVANEL_SCREENSHOT_DIR)).filePath(QString::fromLatin1(name));
  EXPECT_TRUE(image.save(path)) << path.toStdString();
}

// Expects every pixel of the row or column to show `color`.
void ExpectRow(const QImage& image, int y, int x0, int x1, QRgb color, const char* what) {
  // Both ends are inclusive. ASSERT_EQ returns from this helper at the first wrong pixel, so a bad
  // line reports one pixel, while the calling test goes on.
  for (int x = x0; x <= x1; ++x) ASSERT_EQ(PixelAt(image, x, y), color) << what << " at x " << x;
}
void ExpectColumn(const QImage& image, int x, int y0, int y1, QRgb color, const char* what) {
  for (int y = y0; y <= y1; ++y) ASSERT_EQ(PixelAt(image, x, y), color) << what << " at y " << y;
}

TEST(Screenshot, LoadPictureButton) {
  // Held for the whole test, so the control converts twips at 15 whatever the screen reports.
  ScopedTwipsPerPixel scale(kTwips);
  QWidget window;
  window.setStyleSheet(QStringLiteral("background: #646464"));
  window.resize(140, 40);
  controls::elboton button(&window);
  // Loads the stored layout settings; a failed Status ends the test before anything is drawn.
  ASSERT_TRUE(button.ReadProperties(testing_support::Elboton1Settings()).ok());
  button.Move(10 * kTwips, 8 * kTwips, 117 * kTwips, 24 * kTwips);
  window.show();

  const QImage image = Grab(&button);
  Save(image, "elboton1.png");
  ASSERT_EQ(image.size(), QSize(117, 24));
  const QRgb light = Rgb(0x95AAA0);
  const QRgb dark = Rgb(platform::kSysWindowText);
  // The top line covers x 0 to 115 and the right line owns x 116 from y 0 to 22. The bottom line
  // runs x 1 to 116 at y 23 and the left line stops at y 22, which leaves pixel (0, 23) to the
  // back colour.
  ExpectRow(image, 0, 0, 115, light, "top");
  ExpectColumn(image, 0, 0, 22, light, "left");
  ExpectColumn(image, 116, 0, 22, dark, "right");
  ExpectRow(image, 23, 1, 116, dark, "bottom");
  EXPECT_EQ(PixelAt(image, 0, 23), Rgb(0x646464)) << "the bottom-left corner belongs to no line";
  EXPECT_EQ(PixelAt(image, 58, 2), Rgb(0x646464)) << "back colour";

  // The white caption, centred: ink on both sides of the middle, none near the edges.
  const QRgb white = qRgb(255, 255, 255);
  EXPECT_GT(CountPixels(image, QRect(1, 1, 115, 22), white), 10);
  // Two 38-pixel boxes on either side of x 58, the middle of the 117-pixel button, each need
  // near-white ink, showing that the caption spans the centre. Tolerance 0x20 admits anti-aliased
  // edges, and the wider 0x60 in the emptiness checks also catches faint ink.
  EXPECT_GT(CountPixelsNear(image, QRect(20, 4, 38, 16), white, 0x20), 10);
  EXPECT_GT(CountPixelsNear(image, QRect(59, 4, 38, 16), white, 0x20), 10);
  EXPECT_EQ(CountPixelsNear(image, QRect(1, 1, 12, 22), white, 0x60), 0);
  EXPECT_EQ(CountPixelsNear(image, QRect(104, 1, 12, 22), white, 0x60), 0);
  EXPECT_EQ(CountPixelsNear(image, QRect(1, 1, 115, 3), white, 0x60), 0) << "nothing above the text";
  // 24 + 116 - 1 equals the 23 right-line pixels (y 0 to 22) plus the 116 bottom-line pixels (x 1
  // to 116), so the test expects the dark colour to render as pure black and nothing else to be
  // black.
  EXPECT_EQ(CountPixels(image, QRect(0, 0, 117, 24), qRgb(0, 0, 0)) , 24 + 116 - 1)
      << "no shadow: black only on the right and bottom lines";
}

TEST(Screenshot, MainWindowFrames) {
  ScopedTwipsPerPixel scale(kTwips);
  QWidget window;
  window.resize(820, 711);
  controls::elframe outer(&window);
  ASSERT_TRUE(outer.ReadProperties(testing_support::Elframe2Settings()).ok());
  outer.Move(11 * kTwips, 29 * kTwips, 798 * kTwips, 638 * kTwips);
  // Parented to the outer frame's container, so its Move position (9, 8) is relative to the outer
  // frame and Grab(&outer) captures both frames.
  controls::elframe inner(outer.ContainerWidget());
  ASSERT_TRUE(inner.ReadProperties(testing_support::Elframe1Settings()).ok());
  inner.Move(9 * kTwips, 8 * kTwips, 780 * kTwips, 621 * kTwips);
  window.show();

  const QImage image = Grab(&outer);
  Save(image, "elframe2_with_elframe1.png");
  ASSERT_EQ(image.size(), QSize(798, 638));
  // For both frames the top and left lines take the colour stored as color3ddark, and the right
  // and bottom lines the one stored as color3dlight.
  const QRgb b2 = Rgb(0xB2B2B2);
  const QRgb d28 = Rgb(0x222E28);
  // The outer frame is raised: light top and left, dark right and bottom.
  ExpectRow(image, 0, 0, 796, b2, "outer top");
  ExpectColumn(image, 0, 0, 636, b2, "outer left");
  ExpectColumn(image, 797, 0, 636, d28, "outer right");
  ExpectRow(image, 637, 0, 797, d28, "outer bottom");
  EXPECT_EQ(PixelAt(image, 797, 0), d28) << "the right line lies over the top line";
  EXPECT_EQ(PixelAt(image, 4, 4), Rgb(0x646464));
  // The inner frame, at (9, 8), 780 x 621, is sunken and black inside.
  ExpectRow(image, 8, 9, 9 + 778, d28, "inner top");
  ExpectColumn(image, 9, 8, 8 + 619, d28, "inner left");
  ExpectColumn(image, 9 + 779, 8, 8 + 619, b2, "inner right");
  ExpectRow(image, 8 + 620, 9, 9 + 779, b2, "inner bottom");
  // A point well inside the inner frame shows its black back colour.
  EXPECT_EQ(PixelAt(image, 400, 300), qRgb(0, 0, 0));
}

TEST(Screenshot, ResolutionList) {
  ScopedTwipsPerPixel scale(kTwips);
  QWidget window;
  window.setStyleSheet(QStringLiteral("background: #646464"));
  window.resize(220, 40);
  controls::elcombo combo(&window);
  ASSERT_TRUE(combo.ReadProperties(testing_support::Elcombo1Settings()).ok());
  // 185 x 20 pixels. The entries are added and entry 0 selected before the grab, so that entry's
  // text is what gets drawn.
  combo.Move(10 * kTwips, 10 * kTwips, 185 * kTwips, 20 * kTwips);
  combo.AddItem(QStringLiteral("1024 x 1024"));
  combo.AddItem(QStringLiteral("2048 x 2048"));
  combo.SetListIndex(0);
  window.show();

  const QImage image = Grab(&combo);
  Save(image, "elcombo1.png");
  ASSERT_EQ(image.size(), QSize(185, 20));
  const QRgb dark = Rgb(0x222E28);
  const QRgb light = Rgb(0x809188);
  ExpectRow(image, 0, 0, 184, dark, "top");
  ExpectColumn(image, 0, 0, 19, dark, "left");
  // The dark top and left lines own the top-left corner, so the light right and bottom lines start
  // at 1.
  ExpectColumn(image, 184, 1, 19, light, "right");
  ExpectRow(image, 19, 1, 184, light, "bottom");
  ExpectRow(image, 18, 1, 183, qRgb(0, 0, 0), "the surface between the clip box and the bottom line");
  // The list's text in white on its own back colour, the arrow glyph at the right.
  const QRgb list_back = Rgb(0x37463E);
  // More than 1000 pixels of 37463E in the left 150 x 17, plus some white, show the list area's
  // surface and its text. The 95AAA0 glyph is looked for only in the arrow box from x 165.
  EXPECT_GT(CountPixels(image, QRect(1, 1, 150, 17), list_back), 1000);
  EXPECT_GT(CountPixels(image, QRect(1, 1, 100, 17), qRgb(255, 255, 255)), 10);
  EXPECT_GT(CountPixels(image, QRect(165, 1, 18, 17), Rgb(0x95AAA0)), 6);
  EXPECT_EQ(CountPixels(image, QRect(1, 1, 150, 17), Rgb(0x95AAA0)), 0) << "the glyph stays in the arrow box";
}

TEST(Screenshot, ProgressBarHalfway) {
  ScopedTwipsPerPixel scale(kTwips);
  QWidget window;
  window.setStyleSheet(QStringLiteral("background: #646464"));
  window.resize(312, 71);
  controls::elprogress bar(&window);
  ASSERT_TRUE(bar.ReadProperties(testing_support::Elprogress1Settings()).ok());
  bar.Move(8 * kTwips, 26 * kTwips, 296 * kTwips, 24 * kTwips);
  // Value 6 of Max 11 lights floor(6 * 24 / 11) = floor(13.09) = 13 of the 24 slots.
  bar.SetMax(11);
  bar.SetValue(6);
  window.show();

  const QImage image = Grab(&bar);
  Save(image, "elprogress1.png");
  ASSERT_EQ(image.size(), QSize(296, 24));
  const QRgb dark = Rgb(0x222E28);
  const QRgb light = Rgb(0x95AAA0);
  const QRgb gold = Rgb(0x50B5C4);
  ExpectRow(image, 0, 1, 294, dark, "top");
  ExpectColumn(image, 0, 0, 23, dark, "left");
  ExpectColumn(image, 295, 0, 23, light, "right");
  ExpectRow(image, 23, 1, 294, light, "bottom");
  // floor(6 * 24 / 11) = 13 blocks of 8 x 16 at 4 + 12j.
  int blocks = 0;
  // Each slot is 8 x 16 = 128 pixels at x 4, 16, 28 and so on. A slot must be wholly gold or not
  // gold at all, so a partly drawn block fails.
  for (int j = 0; j < 24; ++j) {
    const QRect block(4 + 12 * j, 4, 8, 16);
    const int lit = CountPixels(image, block, gold);
    EXPECT_TRUE(lit == 0 || lit == 128) << "block " << j;
    if (lit == 128) ++blocks;
  }
  EXPECT_EQ(blocks, 13);
  // Gold over the whole interior must equal 13 * 128 = 1664, which rules out gold anywhere outside
  // the lit slots.
  EXPECT_EQ(CountPixels(image, QRect(1, 1, 294, 22), gold), 13 * 128) << "only the blocks are gold";
  // Pixel (2, 10) lies between the border and the first block and shows the bar's 37463E surface.
  EXPECT_EQ(PixelAt(image, 2, 10), Rgb(0x37463E));
}

}  // namespace
