/*
 * Exercises controls::elprogress, a bar that paints ForeColor blocks in fixed cells onto a kept
 * Image(), and the progress_blocks helpers that work out the cells and how many blocks a Value
 * fills. Setters clamp Value between Min and Max, report on PropertyChanged and redraw, while
 * ReadProperties takes stored values unclamped. Move forces the height and a minimum width. The
 * Bar fixture loads Elprogress1Settings and sizes the bar to 296 x 24 pixels, the geometry most
 * block counts rely on; ShownBlocks reads the drawn blocks back from the image.
 */
#include "controls/elprogress.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

#include "controls/progress_blocks.h"
#include "test_support.h"

namespace {

using controls::elprogress;
using testing_support::CountPixels;
using testing_support::Grab;
using testing_support::PixelAt;
using testing_support::Rgb;
using testing_support::ScopedTwipsPerPixel;

// Block colour of a bar whose ForeColor was never set or loaded.
constexpr platform::OleColor kGold = 0x50B5C4;

// Blocks shown on the bar's kept image: cells whose block area is all gold.
int ShownBlocks(const elprogress& bar) {
  int shown = 0;
  // BlocksWithin counts every cell that starts inside the width, so a block cut off by the right
  // edge still counts. intersected keeps only the visible part of that block.
  for (int j = 0; j < controls::BlocksWithin(bar.Image().width()); ++j) {
    const QRect block = controls::BlockRect(j).intersected(bar.Image().rect());
    // The colour is read from ForeColor on each call, so the count follows a changed block colour.
    if (CountPixels(bar.Image(), block, Rgb(bar.ForeColor())) == block.width() * block.height()) ++shown;
  }
  return shown;
}

// The progress window's bar: 296 x 24 pixels.
struct Bar {
  // scale is declared before bar, so it is built first and destroyed last, and the bar lives
  // wholly under the default scale.
  ScopedTwipsPerPixel scale;
  elprogress bar;
  Bar() {
    EXPECT_TRUE(bar.ReadProperties(testing_support::Elprogress1Settings()).ok());
    // At 15 twips per pixel the bar sits at (8, 26) pixels and measures 296 x 24 pixels.
    bar.Move(8 * 15, 26 * 15, 296 * 15, 24 * 15);
  }
};

TEST(ProgressBlocks, CellsAndCounts) {
  struct CellRow {
    float width;
    int cells;
  };
  // The rows fit whole 12-pixel cells: 296 / 12 = 24.67 gives 24, 260 / 12 = 21.67 gives 21, and
  // 11 pixels hold none.
  for (const CellRow& r : {CellRow{296, 24}, CellRow{260, 21}, CellRow{24, 2}, CellRow{11, 0}}) {
    EXPECT_EQ(controls::CellCount(r.width), r.cells) << r.width;
  }
  struct CountRow {
    const char* name;
    std::int32_t value;
    int cells;
    std::int32_t max;
    std::int64_t blocks;
  };
  // The rows follow floor(value x cells / max). 5 x 24 / 10 = 12, and 15 x 24 / 10 = 36, past the
  // cells. -1 x 24 / 10 = -2.4 floors to -3 rather than truncating to -2. A Max of 0 or below
  // gives 0. The last row needs 64 bits, since 2147483647 x 24 does not fit in 32.
  const CountRow rows[] = {
      {"half", 5, 24, 10, 12},
      {"full", 11, 24, 11, 24},
      {"none", 0, 24, 11, 0},
      {"loaded beyond Max", 15, 24, 10, 36},
      {"negative rounds down", -1, 24, 10, -3},
      {"Max 0 draws nothing", 5, 24, 0, 0},
      {"negative Max draws nothing", 5, 24, -4, 0},
      {"no 32-bit overflow", std::numeric_limits<std::int32_t>::max(), 24, std::numeric_limits<std::int32_t>::max(), 24},
  };
  for (const CountRow& r : rows) EXPECT_EQ(controls::BlockCount(r.value, r.cells, r.max), r.blocks) << r.name;
}

TEST(Elprogress, TheWritersStepsGiveTheseBlockCounts) {
  struct Row {
    const char* name;
    std::int32_t levels;
    std::vector<int> blocks;
  };
  // With Max equal to the number of levels, level k shows floor(k x 24 / levels). For 11 levels, k
  // = 6 gives 13.09, so 13, the first step of three; 12 levels step evenly by 2.
  const Row rows[] = {
      {"1024 x 1024: 11 levels", 11, {2, 4, 6, 8, 10, 13, 15, 17, 19, 21, 24}},
      {"2048 x 2048: 12 levels", 12, {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24}},
  };
  for (const Row& r : rows) {
    Bar b;
    b.bar.SetMax(r.levels);
    b.bar.SetValue(0);
    EXPECT_EQ(ShownBlocks(b.bar), 0) << r.name;
    std::vector<int> seen;
    for (std::int32_t level = 0; level < r.levels; ++level) {
      b.bar.SetValue(b.bar.Value() + 1);
      seen.push_back(ShownBlocks(b.bar));
    }
    EXPECT_EQ(seen, r.blocks) << r.name;
    EXPECT_EQ(b.bar.Value(), r.levels) << r.name;
    // One more step past Max is clamped back to Max.
    b.bar.SetValue(b.bar.Value() + 1);
    EXPECT_EQ(b.bar.Value(), r.levels) << r.name << ": a bar at Max stays there";
  }
}

TEST(Elprogress, BlocksLieOnTheirCellsUnderTheBorder) {
  ScopedTwipsPerPixel scale;
  elprogress bar;
  // 100 twips is under 7 pixels; the width is raised and the height forced, as SizeIsForced shows.
  bar.Move(0, 0, 100, 100);  // widened to 24 pixels, 24 high
  ASSERT_EQ(bar.ScaleWidth(), 24.0f);
  ASSERT_EQ(bar.ScaleHeight(), 24.0f);
  // Max 2 and Value 2 fill both cells of a 24-pixel bar.
  bar.SetMax(2);
  bar.SetValue(2);
  const QImage kept = bar.Image();
  const QRgb gold = Rgb(kGold);
  // Each block is 8 x 16 = 128 pixels, set 4 pixels in from its cell's left edge and from the top.
  // Cells are 12 pixels apart, so the second block starts at column 16.
  EXPECT_EQ(CountPixels(kept, QRect(4, 4, 8, 16), gold), 128);
  EXPECT_EQ(CountPixels(kept, QRect(16, 4, 8, 16), gold), 128);
  // 256 is exactly two blocks, so nothing else on the image is gold.
  EXPECT_EQ(CountPixels(kept, QRect(0, 0, 24, 24), gold), 256);
  // Column 3 lies left of the first block, column 12 between the blocks, and rows 3 and 20 above
  // and below them; all show the back colour.
  EXPECT_EQ(PixelAt(kept, 3, 10), Rgb(0x37463E));
  EXPECT_EQ(PixelAt(kept, 12, 10), Rgb(0x37463E));
  EXPECT_EQ(PixelAt(kept, 5, 3), Rgb(0x37463E));
  EXPECT_EQ(PixelAt(kept, 5, 20), Rgb(0x37463E));
  // On Image(), column 23 is the second block's last column (16 + 8 - 1) and is gold; the grab
  // shows the right line drawn over it.
  EXPECT_EQ(PixelAt(Grab(&bar), 23, 10), Rgb(0x95AAA0)) << "column 23 lies under the right border line";
}

TEST(Elprogress, CornersShowTheVerticalLines) {
  Bar b;
  // The dark lines will grab as red and the light ones as green, since OleColor's low byte is red.
  b.bar.SetColor3DDark(0x0000FF);
  b.bar.SetColor3DLight(0x00FF00);
  const QImage image = Grab(&b.bar);
  EXPECT_EQ(PixelAt(image, 0, 0), qRgb(255, 0, 0));
  // The vertical lines cover the full height and win at all four corners, so both bottom corners
  // take the vertical lines' colours.
  EXPECT_EQ(PixelAt(image, 0, 23), qRgb(255, 0, 0)) << "the left line lies over the bottom one";
  EXPECT_EQ(PixelAt(image, 295, 0), qRgb(0, 255, 0)) << "the right line lies over the top one";
  EXPECT_EQ(PixelAt(image, 295, 23), qRgb(0, 255, 0));
  // Away from the corners, the top line shows the dark colour and the bottom line the light one.
  EXPECT_EQ(PixelAt(image, 100, 0), qRgb(255, 0, 0));
  EXPECT_EQ(PixelAt(image, 100, 23), qRgb(0, 255, 0));
}

TEST(Elprogress, SettersClampValueBetweenMinAndMax) {
  struct Row {
    const char* name;
    std::function<void(elprogress&)> act;
    std::int32_t min, max, value;
  };
  // Each row acts on a fresh Bar whose Min is 0 and Max 10, as the untouched values in the rows
  // show. SetMax below Min stores Min; it does not swap the two.
  const Row rows[] = {
      {"Max below Min stores Min", [](elprogress& p) { p.SetMin(3); p.SetMax(1); }, 3, 3, 3},
      {"Max below Value pulls Value down", [](elprogress& p) { p.SetValue(8); p.SetMax(5); }, 0, 5, 5},
      {"Value below Min stores Min", [](elprogress& p) { p.SetValue(-5); }, 0, 10, 0},
      {"Value above Max stores Max", [](elprogress& p) { p.SetValue(99); }, 0, 10, 10},
      {"Min is stored as given and lifts Value", [](elprogress& p) { p.SetMin(4); }, 4, 10, 4},
      {"Max of 0 is kept", [](elprogress& p) { p.SetMax(0); }, 0, 0, 0},
  };
  for (const Row& r : rows) {
    Bar b;
    r.act(b.bar);
    EXPECT_EQ(b.bar.Min(), r.min) << r.name;
    EXPECT_EQ(b.bar.Max(), r.max) << r.name;
    EXPECT_EQ(b.bar.Value(), r.value) << r.name;
  }
  Bar b;
  b.bar.SetMin(4);
  // Value 4 with Max 10 gives floor(4 x 24 / 10) = 9 blocks, not 0, so Min does not move where the
  // bar starts counting.
  EXPECT_EQ(ShownBlocks(b.bar), 4 * 24 / 10) << "the blocks count Value from 0";
  // Min is lowered first; while Min is still 4, SetMax(0) would store 4.
  b.bar.SetMin(0);
  b.bar.SetMax(0);
  EXPECT_EQ(ShownBlocks(b.bar), 0) << "a Max of 0 draws no blocks";
}

TEST(Elprogress, EverySetRedrawsAndReports) {
  Bar b;
  std::vector<QString> reports;
  QObject::connect(&b.bar, &elprogress::PropertyChanged, [&](const QString& name) { reports.push_back(name); });
  b.bar.SetValue(5);
  b.bar.Image().fill(Qt::white);  // scribble over the kept drawing
  // Value is already 5, yet the set repaints; without the redraw the image would stay white.
  b.bar.SetValue(5);
  EXPECT_EQ(ShownBlocks(b.bar), 12) << "setting the same value still redraws";
  b.bar.SetForeColor(0x0000FF);
  // Twelve blocks of 8 x 16 pixels give 12 x 128 red pixels, and nothing else is red.
  EXPECT_EQ(CountPixels(b.bar.Image(), b.bar.Image().rect(), qRgb(255, 0, 0)), 12 * 128) << "recoloured at once";
  b.bar.SetBackColor(0x000000);
  // (2, 2) lies outside every block, so it shows the new back colour.
  EXPECT_EQ(PixelAt(b.bar.Image(), 2, 2), qRgb(0, 0, 0));
  EXPECT_EQ(ShownBlocks(b.bar), 12) << "a new back colour redraws the blocks";
  b.bar.SetMin(0);
  b.bar.SetMax(10);
  b.bar.SetEnabled(true);
  b.bar.SetColor3DLight(1);
  b.bar.SetColor3DDark(2);
  // One report per set call, even where nothing changes, as with SetMin(0), SetMax(10) and
  // SetEnabled(true) here.
  const std::vector<QString> expected = {QStringLiteral("Value"), QStringLiteral("Value"),   QStringLiteral("ForeColor"),
                                         QStringLiteral("BackColor"), QStringLiteral("Min"),  QStringLiteral("Max"),
                                         QStringLiteral("Enabled"), QStringLiteral("Color3DLight"),
                                         QStringLiteral("Color3DDark")};
  EXPECT_EQ(reports, expected);
}

TEST(Elprogress, StoredValuesAreTakenAsTheyStand) {
  ScopedTwipsPerPixel scale;
  platform::PropertyBag stored;
  // 15 lies beyond the Max of 10 that a new bar holds.
  stored.Set(QStringLiteral("value"), 15);
  elprogress bar;
  ASSERT_TRUE(bar.ReadProperties(stored).ok());
  // 296 x 24 pixels at the default scale.
  bar.Move(0, 0, 296 * 15, 360);
  EXPECT_EQ(bar.Value(), 15) << "not clamped when loaded";
  // floor(15 * 24 / 10) = 36 blocks: 24 whole ones and a 25th cut off at the edge.
  EXPECT_EQ(ShownBlocks(bar), 25);
  // The 25th block starts at 24 x 12 + 4 = 292 and reaches the image's last column, 295.
  EXPECT_EQ(PixelAt(bar.Image(), 295, 10), Rgb(kGold));
  bar.SetMax(10);
  EXPECT_EQ(bar.Value(), 10) << "the next set clamps";

  platform::PropertyBag huge;
  huge.Set(QStringLiteral("ForeColor"), 0x0000FF);
  // 1e10 does not fit the 32-bit Max, so the load fails at this key, and the message quotes the
  // key's name.
  huge.Set(QStringLiteral("Max"), 1e10);
  elprogress broken;
  const platform::Status s = broken.ReadProperties(huge);
  ASSERT_FALSE(s.ok());
  EXPECT_TRUE(s.message().contains(QStringLiteral("\"Max\""))) << s.message().toStdString();
  EXPECT_EQ(broken.ForeColor(), 0x0000FFu) << "what was loaded before stays";
  // Max keeps the 10 a new bar starts with.
  EXPECT_EQ(broken.Max(), 10);
}

TEST(Elprogress, StoredSettingsRoundTrip) {
  platform::PropertyBag stored = testing_support::Elprogress1Settings();
  // These four are set away from what a new bar holds, so the round trip covers them too.
  stored.Set(QStringLiteral("Min"), 1);
  stored.Set(QStringLiteral("Max"), 12);
  stored.Set(QStringLiteral("Value"), 7);
  stored.Set(QStringLiteral("Enabled"), false);
  elprogress bar;
  ASSERT_TRUE(bar.ReadProperties(stored).ok());
  platform::PropertyBag saved;
  bar.WriteProperties(saved);
  stored.WriteProperty(QStringLiteral("_extentx"), 0, 0);
  stored.WriteProperty(QStringLiteral("_extenty"), 0, 0);
  EXPECT_TRUE(testing_support::SameSettings(saved, stored)) << saved.Names().join(QLatin1Char(',')).toStdString();
}

TEST(Elprogress, SizeIsForced) {
  struct Row {
    const char* name;
    float twips_per_pixel;
    float width_in, height_in;
    float width;
    float scale_height;
  };
  // Height is forced to 360 twips whatever is given, and a narrow width is raised to 360 twips.
  // ScaleHeight is that height in pixels: 360 / 15 = 24 and 360 / 12 = 30.
  const Row rows[] = {
      {"narrow", 15, 100, 900, 360, 24},
      {"progress window", 15, 4440, 360, 4440, 24},
      {"12 twips per pixel", 12, 3552, 360, 3552, 30},
  };
  for (const Row& r : rows) {
    ScopedTwipsPerPixel scale(r.twips_per_pixel);
    elprogress bar;
    bar.Move(0, 0, r.width_in, r.height_in);
    EXPECT_EQ(bar.Width(), r.width) << r.name;
    EXPECT_EQ(bar.Height(), 360.0f) << r.name;
    EXPECT_EQ(bar.ScaleHeight(), r.scale_height) << r.name;
    EXPECT_EQ(bar.Line1(0).X2(), bar.ScaleWidth()) << r.name;
    EXPECT_EQ(bar.Line1(2).X1(), bar.ScaleWidth() - 1) << r.name;
    // At 12 twips per pixel ScaleHeight is 30, yet the bottom line stays on row 23 rather than
    // ScaleHeight - 1.
    EXPECT_EQ(bar.Line1(1).Y1(), 23.0f) << r.name << ": the bottom line keeps its row";
  }
}

TEST(Elprogress, BackdropIsRepeatedUnderTheBlocks) {
  Bar b;
  platform::ControlSurface source(nullptr, platform::ControlSurface::Unit::Pixels);
  source.Move(0, 0, 400, 40);
  source.SetBackColor(0x0000FF);
  b.bar.SetValue(5);
  // The source is 400 x 40 pixels, wider than the 296-pixel bar.
  ASSERT_TRUE(b.bar.obtener_imagen_fondo(source.hDC(), 0, 0, 255).ok());
  EXPECT_EQ(ShownBlocks(b.bar), 0) << "the blend clears the blocks until the next redraw";
  EXPECT_EQ(PixelAt(b.bar.Image(), 50, 10), qRgb(255, 0, 0));
  b.bar.SetColor3DLight(0x010101);
  EXPECT_EQ(ShownBlocks(b.bar), 0) << "a border colour redraws nothing";
  // The next value set draws the blocks on top of the kept blend, not on plain BackColor.
  b.bar.SetValue(5);
  EXPECT_EQ(ShownBlocks(b.bar), 12);
  EXPECT_EQ(PixelAt(b.bar.Image(), 2, 2), qRgb(255, 0, 0)) << "over the repeated blend";
  EXPECT_EQ(PixelAt(b.bar.Image(), 0, 0), Rgb(0x37463E)) << "the border pixels are not blended";

  // Alpha 300 is refused and the stored blend arguments are not replaced, so the redraw below
  // still repeats the alpha-255 blend.
  EXPECT_FALSE(b.bar.obtener_imagen_fondo(source.hDC(), 0, 0, 300).ok());
  b.bar.SetValue(5);
  EXPECT_EQ(PixelAt(b.bar.Image(), 2, 2), qRgb(255, 0, 0)) << "a refused blend keeps the earlier arguments";
}

TEST(Elprogress, PassesItsMouseEventsOn) {
  Bar b;
  std::vector<QString> events;
  testing_support::MouseArgs last{};
  // Only MouseDown keeps its arguments, so last ends up holding the second press of the double
  // click.
  QObject::connect(&b.bar, &elprogress::MouseDown, [&](std::int16_t bt, std::int16_t s, float x, float y) {
    events.push_back(QStringLiteral("MouseDown"));
    last = {bt, s, x, y};
  });
  QObject::connect(&b.bar, &elprogress::MouseUp, [&](std::int16_t, std::int16_t, float, float) {
    events.push_back(QStringLiteral("MouseUp"));
  });
  QObject::connect(&b.bar, &elprogress::MouseMove, [&](std::int16_t, std::int16_t, float, float) {
    events.push_back(QStringLiteral("MouseMove"));
  });
  QObject::connect(&b.bar, &elprogress::Click, [&] { events.push_back(QStringLiteral("Click")); });
  QObject::connect(&b.bar, &elprogress::DblClick, [&] { events.push_back(QStringLiteral("DblClick")); });
  testing_support::MoveTo(&b.bar, QPointF(1, 1));
  testing_support::DoubleClick(&b.bar, QPointF(30, 12));
  const std::vector<QString> expected = {QStringLiteral("MouseMove"), QStringLiteral("MouseDown"),
                                         QStringLiteral("MouseUp"),   QStringLiteral("Click"),
                                         QStringLiteral("DblClick"),  QStringLiteral("MouseUp")};
  EXPECT_EQ(events, expected);
  // The second press at (30, 12), with the left button reported as 1 and no shift.
  EXPECT_EQ(last, (testing_support::MouseArgs{1, 0, 30, 12}));
}

TEST(Elprogress, BlockDrawingOnItsOwn) {
  QImage image(100, 24, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  // A 60-pixel rect holds 5 cells. 3 x 5 / 4 = 3.75, so 3 blocks are drawn, and the return value
  // is that count.
  EXPECT_EQ(elprogress::DrawBlocks(painter, QRect(0, 0, 60, 24), 3, 4, Qt::white), 3);  // 5 cells, 3.75 blocks
  // 1000 x 5 / 1 = 5000 blocks, but only the 5 cells inside the rect are drawn and counted.
  EXPECT_EQ(elprogress::DrawBlocks(painter, QRect(0, 0, 60, 24), 1000, 1, Qt::white), 5) << "cut off at the edge";
  painter.end();
  // The second call repaints the first three blocks, so exactly 5 blocks of 128 pixels are white,
  // with none beyond column 60.
  EXPECT_EQ(CountPixels(image, image.rect(), qRgb(255, 255, 255)), 5 * 128);
  EXPECT_EQ(CountPixels(image, QRect(60, 0, 40, 24), qRgb(255, 255, 255)), 0);
}

}  // namespace
