/*
 * Checks controls::elcombo, a drop-down control built on the control surface. It is made of an
 * inner list Combo1 clipped by Picture2, an arrow area Picture1 with its symbol in Label2, and
 * border lines. Move fixes the height at 300 twips and raises the width to at least 1425 twips,
 * after which the parts are laid out in whole pixels. Further tests cover list editing and the
 * Click it raises, the arrow's normal and over states, and the PropertyChanged reports. They also
 * cover the property bag, disabling, and blending a backdrop taken from another surface.
 */
#include "controls/elcombo.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "controls/combo_layout.h"
#include "platform/fonts.h"
#include "test_support.h"

namespace {

using controls::elcombo;
using testing_support::Grab;
using testing_support::PixelAt;
using testing_support::Rgb;
using testing_support::ScopedTwipsPerPixel;

// The list spans the full ScaleWidth starting from (-1, -3), and the clip is two pixels narrower,
// so 2775 / 15 = 185 gives 183. At 12 twips per pixel, 1425 / 12 = 118.75 rounds to 119 for
// ScaleWidth, while the arrow's left edge stays fractional.
TEST(Elcombo, LaysItsPartsOutAroundTheInnerList) {
  struct Row {
    const char* name;
    float twips_per_pixel;
    float width_twips;
    float scale_width;
    float clip_width;
    float arrow_left;
  };
  const Row rows[] = {
      {"main window, 185 pixels", 15, 2775, 185, 183, 164.33333f},
      {"minimum width", 15, 1425, 95, 93, 74.333336f},
      {"minimum width at 12 twips per pixel", 12, 1425, 119, 117, 93.416664f},
  };
  for (const Row& r : rows) {
    ScopedTwipsPerPixel scale(r.twips_per_pixel);
    elcombo combo;
    combo.Move(0, 0, r.width_twips, 300);
    EXPECT_EQ(combo.ScaleWidth(), r.scale_width) << r.name;
    EXPECT_EQ(combo.Picture2().Width(), r.clip_width) << r.name;
    EXPECT_FLOAT_EQ(combo.Picture1().Left(), r.arrow_left) << r.name;
    EXPECT_EQ(combo.lineA(0).X2(), r.scale_width) << r.name;
    EXPECT_EQ(combo.lineB(1).X2(), r.scale_width) << r.name;
    // The right line stands on the last column, ScaleWidth - 1, whereas lineA(0) and lineB(1) end
    // at ScaleWidth itself.
    EXPECT_EQ(combo.lineB(0).X1(), r.scale_width - 1) << r.name;
    EXPECT_EQ(combo.lineB(0).X2(), r.scale_width - 1) << r.name;
    EXPECT_EQ(combo.Combo1Width(), r.scale_width) << r.name;
    EXPECT_EQ(combo.Combo1().geometry().topLeft(), QPoint(-1, -3)) << r.name;
    EXPECT_EQ(combo.Combo1().width(), static_cast<int>(r.scale_width)) << r.name;
  }
}

// Any height becomes 300 twips, and widths under 1425 are raised to it. At 15 twips per pixel, 300
// twips is 20 pixels.
TEST(Elcombo, HeightIsFixedAndWidthHasAMinimum) {
  struct Row {
    const char* name;
    float width_in;
    float height_in;
    float width;
  };
  const Row rows[] = {{"too small", 1000, 600, 1425}, {"the minimum", 1425, 300, 1425}, {"wide", 3000, 100, 3000}};
  for (const Row& r : rows) {
    ScopedTwipsPerPixel scale;
    elcombo combo;
    combo.Move(0, 0, r.width_in, r.height_in);
    EXPECT_EQ(combo.Width(), r.width) << r.name;
    EXPECT_EQ(combo.Height(), 300.0f) << r.name;
    EXPECT_EQ(combo.ScaleHeight(), 20.0f) << r.name;
  }
  ScopedTwipsPerPixel scale(12);
  elcombo combo;
  combo.Move(0, 0, 1000, 1000);
  EXPECT_EQ(combo.ScaleHeight(), 25.0f) << "300 twips at 12 twips per pixel";
  // 1425 / 12 = 118.75, rounded to the nearest pixel.
  EXPECT_EQ(combo.ScaleWidth(), 119.0f);
}

TEST(Elcombo, ListOperations) {
  elcombo combo;
  int clicks = 0;
  std::vector<std::int16_t> seen_in_handler;
  // The handler reads the index back, which shows the selection is already in place when Click
  // fires.
  QObject::connect(&combo, &elcombo::Click, [&] {
    ++clicks;
    seen_in_handler.push_back(combo.GetListIndex());
  });
  EXPECT_EQ(combo.ListCount(), 0);
  EXPECT_EQ(combo.GetListIndex(), -1);
  // On an empty list both calls are ignored and raise no Click.
  combo.SetListIndex(0);
  combo.RemoveItem(0);
  EXPECT_EQ(clicks, 0) << "an empty list ignores both";

  combo.AddItem(QStringLiteral("1024 x 1024"));
  combo.AddItem(QStringLiteral("2048 x 2048"));
  EXPECT_EQ(combo.GetList(0), QStringLiteral("1024 x 1024"));
  // Adding items selects nothing.
  EXPECT_EQ(combo.GetListIndex(), -1);
  combo.SetListIndex(0);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(seen_in_handler, std::vector<std::int16_t>{0}) << "the handler runs before SetListIndex returns";

  // Indexes past the end and -1 are both outside the list, so neither call changes the list or the
  // selection.
  for (std::int16_t outside : {std::int16_t{2}, std::int16_t{-1}}) {
    combo.SetListIndex(outside);
    combo.RemoveItem(outside);
  }
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(combo.ListCount(), 2);
  EXPECT_EQ(combo.GetListIndex(), 0);

  combo.SetList(1, QStringLiteral("4096 x 4096"));
  EXPECT_EQ(combo.GetList(1), QStringLiteral("4096 x 4096"));
  EXPECT_EQ(combo.GetList(0), QStringLiteral("1024 x 1024"));
  EXPECT_EQ(combo.GetList(7), QString()) << "outside the list";
  // Setting an entry outside the list neither adds an item nor fails.
  combo.SetList(7, QStringLiteral("x"));
  EXPECT_EQ(combo.ListCount(), 2);

  combo.AddItem(QStringLiteral("third"));
  EXPECT_EQ(combo.GetListIndex(), 0) << "adding keeps the selection";
  // Clear empties the list and resets the index to -1.
  combo.Clear();
  EXPECT_EQ(combo.ListCount(), 0);
  EXPECT_EQ(combo.GetListIndex(), -1);
  combo.AddItem(QStringLiteral("only"));
  combo.RemoveItem(0);
  EXPECT_EQ(combo.ListCount(), 0);
  EXPECT_EQ(clicks, 1) << "Clear, AddItem and RemoveItem raise nothing";
}

TEST(Elcombo, FontSettersRefitTheListBeforeReporting) {
  ScopedTwipsPerPixel scale;
  elcombo combo;  // never sized: the list still has its design width
  // This precondition matters: if the list width already matched ScaleWidth, the check below could
  // pass without any refit.
  ASSERT_NE(combo.Combo1Width(), combo.ScaleWidth());
  std::vector<float> widths_at_report;
  // The slot records the list width at the moment of the report, so a refit done only after the
  // signal would be caught.
  QObject::connect(&combo, &elcombo::PropertyChanged,
                   [&](const QString&) { widths_at_report.push_back(combo.Combo1Width()); });
  combo.SetFontSize(12.0f);
  EXPECT_EQ(widths_at_report, std::vector<float>{combo.ScaleWidth()});
  EXPECT_EQ(combo.FontSize(), 12.0f);
  // The inner list's height is derived from the new font's text height through InnerListHeight.
  EXPECT_EQ(combo.Combo1().height(),
            controls::InnerListHeight(platform::TextHeight(combo.Font()))) << "its height follows its font";
}

TEST(Elcombo, ArrowStates) {
  elcombo combo;
  combo.SetSymbolOverColor(0x0000FF);
  EXPECT_EQ(combo.Label2().ForeColor(), 0x95AAA0u) << "the over colour is not shown yet";
  // Entering the over state shows the over colour, and entering it a second time changes nothing.
  combo.set_over_state();
  EXPECT_EQ(combo.Label2().ForeColor(), 0x0000FFu);
  combo.set_over_state();
  EXPECT_EQ(combo.Label2().ForeColor(), 0x0000FFu);
  combo.SetSymbolColor(0x00FF00);
  EXPECT_EQ(combo.Label2().ForeColor(), 0x00FF00u) << "the normal colour is shown at once";
  // Leaving the over state returns to the latest normal colour.
  combo.set_over_state();
  combo.set_normal_state();
  EXPECT_EQ(combo.Label2().ForeColor(), 0x00FF00u);
}

TEST(Elcombo, EverySetterReportsItsNameEvenThoseThatKeepNothing) {
  elcombo combo;
  std::vector<QString> reports;
  QObject::connect(&combo, &elcombo::PropertyChanged, [&](const QString& name) { reports.push_back(name); });
  struct Row {
    const char* name;
    std::function<void()> set;
  };
  const Row rows[] = {
      {"DropShadow", [&] { combo.SetDropShadow(true); }},
      {"Font", [&] { combo.SetFont(testing_support::Tahoma975()); }},
      {"FontName", [&] { combo.SetFontName(QStringLiteral("Tahoma")); }},
      {"FontSize", [&] { combo.SetFontSize(9.0f); }},
      {"FontItalic", [&] { combo.SetFontItalic(true); }},
      {"FontUnderline", [&] { combo.SetFontUnderline(true); }},
      {"Enabled", [&] { combo.SetEnabled(true); }},
      {"BackColor", [&] { combo.SetBackColor(0x000000); }},
      {"ForeColor", [&] { combo.SetForeColor(0x00FFFF); }},
      {"Color3DLight", [&] { combo.SetColor3DLight(0x010101); }},
      {"Color3DDark", [&] { combo.SetColor3DDark(0x020202); }},
      {"ListBackColor", [&] { combo.SetListBackColor(0x030303); }},
      {"ListForeColor", [&] { combo.SetListForeColor(0x040404); }},
      {"SymbolColor", [&] { combo.SetSymbolColor(0x050505); }},
      {"SymbolOverColor", [&] { combo.SetSymbolOverColor(0x060606); }},
  };
  // Every row must report its own name exactly once, even where the value is not kept.
  for (const Row& r : rows) {
    reports.clear();
    r.set();
    EXPECT_EQ(reports, std::vector<QString>{QString::fromLatin1(r.name)});
  }
  // DropShadow stays false and both list colours still read 0, although each of these setters
  // reported.
  EXPECT_FALSE(combo.DropShadow());
  EXPECT_EQ(combo.ListBackColor(), 0u);
  EXPECT_EQ(combo.ListForeColor(), 0u);
  EXPECT_EQ(combo.ForeColor(), 0x00FFFFu);
  // ForeColor is passed on to the inner list.
  EXPECT_EQ(combo.Combo1().ForeColor(), 0x00FFFFu);
  EXPECT_EQ(combo.Color3DLight(), 0x010101u);
  // Each 3D colour also reaches a border line: lineB(1) takes Color3DLight and lineA(1) takes
  // Color3DDark.
  EXPECT_EQ(combo.lineB(1).BorderColor(), 0x010101u) << "the bottom line too";
  EXPECT_EQ(combo.lineA(1).BorderColor(), 0x020202u);
}

TEST(Elcombo, LoadingWithoutStoredKeysGivesTheDefaults) {
  platform::FontValue host;
  host.name = QStringLiteral("Tahoma");
  host.size = 8.25f;
  elcombo combo;
  combo.SetAmbientFont(host);
  std::vector<QString> reports;
  QObject::connect(&combo, &elcombo::PropertyChanged, [&](const QString& name) { reports.push_back(name); });
  // With an empty bag every value falls back to its default and the font comes from
  // SetAmbientFont, and none of this emits PropertyChanged.
  ASSERT_TRUE(combo.ReadProperties(platform::PropertyBag()).ok());
  EXPECT_EQ(combo.ForeColor(), 0xD3DED8u);
  EXPECT_EQ(combo.BackColor(), 0x37463Eu);
  EXPECT_TRUE(combo.Enabled());
  EXPECT_TRUE(combo.List().isEmpty());
  EXPECT_EQ(combo.lineB(1).BorderColor(), 0x95AAA0u);
  EXPECT_EQ(combo.lineA(1).BorderColor(), platform::kSysWindowText);
  EXPECT_EQ(combo.Label2().ForeColor(), 0x95AAA0u);
  EXPECT_EQ(combo.SymbolColor(), 0x95AAA0u);
  EXPECT_EQ(combo.SymbolOverColor(), 0x95AAA0u);
  EXPECT_EQ(combo.Font(), host);
  EXPECT_TRUE(reports.empty()) << "loading reports nothing";
}

TEST(Elcombo, StoredSettingsRoundTrip) {
  platform::PropertyBag stored = testing_support::Elcombo1Settings();
  // Lowercase keys are added on top of Elcombo1Settings, and they must come back unchanged from
  // WriteProperties.
  stored.Set(QStringLiteral("list"), QStringLiteral("kept text"));
  stored.Set(QStringLiteral("symbolovercolor"), 0x0000FF);
  elcombo combo;
  ASSERT_TRUE(combo.ReadProperties(stored).ok());
  EXPECT_EQ(combo.List(), QStringLiteral("kept text"));
  EXPECT_EQ(combo.ForeColor(), 0xFFFFFFu);
  platform::PropertyBag saved;
  combo.WriteProperties(saved);
  // Writing adds _extentx and _extenty, so the expected bag gets them too, with 0 and 0.
  stored.WriteProperty(QStringLiteral("_extentx"), 0, 0);
  stored.WriteProperty(QStringLiteral("_extenty"), 0, 0);
  EXPECT_TRUE(testing_support::SameSettings(saved, stored)) << saved.Names().join(QLatin1Char(',')).toStdString();

  platform::PropertyBag bad;
  // A text that is not a number cannot become FontSize, so reading fails.
  bad.Set(QStringLiteral("fontsize"), QStringLiteral("large"));
  elcombo broken;
  EXPECT_FALSE(broken.ReadProperties(bad).ok());
}

TEST(Elcombo, DisabledItTakesNoInputButKeepsItsLook) {
  ScopedTwipsPerPixel scale;
  QWidget window;
  window.resize(220, 40);
  elcombo combo(&window);
  // The combo is 185 pixels wide at 15 twips per pixel and placed 10 pixels in from each edge.
  combo.Move(150, 150, 185 * 15, 300);
  combo.AddItem(QStringLiteral("1024 x 1024"));
  combo.SetListIndex(0);
  window.show();
  // This point lies over the arrow area in combo pixels, mapped to window coordinates for childAt.
  const QPoint arrow = combo.mapTo(&window, QPoint(175, 9));
  EXPECT_EQ(window.childAt(arrow), &combo.Combo1()) << "a press on the arrow reaches the list beneath";

  const QImage enabled = Grab(&combo);
  combo.SetEnabled(false);
  EXPECT_FALSE(combo.Enabled());
  EXPECT_EQ(window.childAt(arrow), nullptr) << "nothing of the control takes the mouse";
  // Disabling changes only hit testing: the grabbed image must equal the enabled one pixel for
  // pixel.
  EXPECT_EQ(Grab(&combo), enabled);
}

TEST(Elcombo, BackdropBlendCoversTheWholeSurface) {
  ScopedTwipsPerPixel scale;
  platform::ControlSurface source(nullptr, platform::ControlSurface::Unit::Pixels);
  source.Move(0, 0, 300, 40);
  source.SetBackColor(0x0000FF);
  elcombo combo;
  combo.Move(0, 0, 1425, 300);
  // Blends from the source surface's device context at offset 0, 0, with 255 as the last argument.
  // With these values the result must be the source's colour, red, unchanged.
  ASSERT_TRUE(combo.obtener_imagen_fondo(source.hDC(), 0, 0, 255).ok());
  EXPECT_EQ(PixelAt(combo.Image(), 0, 0), qRgb(255, 0, 0)) << "no inset";
  // (94, 19) is the bottom-right pixel of the 95 x 20 minimum-size combo, so the blend must reach
  // the far corner as well as the origin.
  EXPECT_EQ(PixelAt(combo.Image(), 94, 19), qRgb(255, 0, 0));
}

}  // namespace
