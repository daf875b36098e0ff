/*
 * Tests a property store that matches names without regard to case and drops a name when its
 * default value is written, including font values that count as equal when their contents are
 * equal. It also tests how colour values, both plain RGB and system colours, turn into Qt colours.
 */
#include "platform/property_bag.h"

#include <gtest/gtest.h>

#include "platform/font_value.h"
#include "platform/ole_color.h"

namespace {

using platform::PropertyBag;

TEST(PropertyBag, NamesMatchWithoutRegardToCase) {
  PropertyBag bag;
  bag.Set(QStringLiteral("color3dlight"), 0x222E28);
  EXPECT_EQ(bag.ReadProperty(QStringLiteral("Color3DLight"), 0x95AAA0).toInt(), 0x222E28);
  EXPECT_EQ(bag.ReadProperty(QStringLiteral("BackColor"), 0x44584C).toInt(), 0x44584C);
}

TEST(PropertyBag, WritingTheDefaultRemovesTheName) {
  PropertyBag bag;
  // The caption differs from its default, so it is stored; the enabled flag equals its default, so
  // it is not.
  bag.WriteProperty(QStringLiteral("Caption"), QStringLiteral("Load Picture"), QStringLiteral("Boton"));
  bag.WriteProperty(QStringLiteral("Enabled"), true, true);
  EXPECT_EQ(bag.Names(), QStringList{QStringLiteral("Caption")});

  // A differently cased name still finds the stored caption, and writing the default removes it.
  bag.WriteProperty(QStringLiteral("CAPTION"), QStringLiteral("Boton"), QStringLiteral("Boton"));
  EXPECT_TRUE(bag.IsEmpty());
}

TEST(PropertyBag, FontValuesCompareByContent) {
  platform::FontValue tahoma{QStringLiteral("Tahoma"), 9.75f, 400, false, false, false, 0};
  PropertyBag bag;
  // Two distinct copies of equal font contents count as the default, so nothing is stored.
  bag.WriteProperty(QStringLiteral("Font"), QVariant::fromValue(tahoma), QVariant::fromValue(tahoma));
  EXPECT_FALSE(bag.Contains(QStringLiteral("font")));
  platform::FontValue bold = tahoma;
  // Only the weight changes, and that alone makes the font differ from its default.
  bold.weight = 700;
  bag.WriteProperty(QStringLiteral("Font"), QVariant::fromValue(bold), QVariant::fromValue(tahoma));
  EXPECT_EQ(bag.ReadProperty(QStringLiteral("font"), {}).value<platform::FontValue>(), bold);
}

TEST(OleColor, ConvertsRgbAndSystemColours) {
  struct Row { platform::OleColor value; QRgb expected; };
  const Row rows[] = {
      {0x0000FF, qRgb(255, 0, 0)},       // red lives in the low byte
      {0x37463E, qRgb(0x3E, 0x46, 0x37)},
      {0x80000005, qRgb(255, 255, 255)}, // window colour
      {0x80000008, qRgb(0, 0, 0)},       // window text
  };
  for (const Row& r : rows) {
    EXPECT_EQ(platform::ToQColor(r.value).rgb(), r.expected) << std::hex << r.value;
  }
}

}  // namespace
