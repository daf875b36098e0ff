/*
 * Tests the conversions from QVariant property values to a 32-bit integer, a colour, a bool, a
 * float, text and a font, and the reads that go through a PropertyBag. Every conversion returns a
 * Status, and the tests check ok() and, on success, the written output. The integer table also
 * checks that a failed conversion leaves the output untouched. Table rows carry a name that is
 * streamed into each failure message.
 */
#include "platform/property_convert.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using platform::FontValue;
using platform::Status;

// One ToInt32 case; expected is compared only when ok is true.
struct IntRow {
  const char* name;
  QVariant value;
  bool ok;
  std::int32_t expected;
};

TEST(PropertyConvert, ToInt32RoundsHalfToEvenAndRefusesWhatDoesNotFit) {
  // Fractions round half to even: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. 2147483647.5 rounds
  // to 2147483648, one past the int32 maximum, so it fails like the qint64 row. true converts to
  // -1, not 1.
  const IntRow rows[] = {
      {"int", QVariant(42), true, 42},
      {"half goes to even (down)", QVariant(2.5), true, 2},
      {"half goes to even (up)", QVariant(3.5), true, 4},
      {"negative half", QVariant(-2.5), true, -2},
      {"just below a half", QVariant(2.499), true, 2},
      {"true is -1", QVariant(true), true, -1},
      {"false is 0", QVariant(false), true, 0},
      {"numeric string", QVariant(QStringLiteral(" 15 ")), true, 15},
      {"largest", QVariant(qint64(2147483647)), true, 2147483647},
      {"smallest", QVariant(qint64(-2147483647 - 1)), true, -2147483647 - 1},
      {"one too many", QVariant(qint64(2147483648)), false, 0},
      {"rounds past the top", QVariant(2147483647.5), false, 0},
      {"word", QVariant(QStringLiteral("ten")), false, 0},
      {"font", QVariant::fromValue(FontValue{}), false, 0},
      {"no value", QVariant(), false, 0},
  };
  for (const IntRow& r : rows) {
    // 77 is a sentinel that no row expects, so any write on failure shows up as a mismatch.
    std::int32_t out = 77;
    const Status s = platform::ToInt32(r.value, &out);
    EXPECT_EQ(s.ok(), r.ok) << r.name;
    EXPECT_EQ(out, r.ok ? r.expected : 77) << r.name << ": the output is written only on success";
  }
}

TEST(PropertyConvert, ColoursTakeTheSignedAndTheUnsignedForm) {
  struct Row {
    const char* name;
    QVariant value;
    bool ok;
    platform::OleColor expected;
  };
  // A colour is 32 unsigned bits, and 0x80000008 is accepted whether it arrives as a negative
  // int32, a uint or a qint64. A qint64 of 0x100000000 needs 33 bits and fails.
  const Row rows[] = {
      {"rgb", QVariant(0x646464), true, 0x646464},
      {"system colour, signed", QVariant(static_cast<std::int32_t>(0x80000008u)), true, 0x80000008u},
      {"system colour, unsigned", QVariant(0x80000008u), true, 0x80000008u},
      {"system colour, 64-bit", QVariant(qint64(0x80000008LL)), true, 0x80000008u},
      {"beyond 32 bits", QVariant(qint64(0x100000000LL)), false, 0},
      {"text", QVariant(QStringLiteral("red")), false, 0},
  };
  for (const Row& r : rows) {
    platform::OleColor out = 0;
    EXPECT_EQ(platform::ToColor(r.value, &out).ok(), r.ok) << r.name;
    if (r.ok) {
      EXPECT_EQ(out, r.expected) << r.name;
    }
  }
  // ColorVariant goes the other way and stores the colour as a signed int, so 0x80000008 reads
  // back as the negative int32 with the same bits.
  EXPECT_EQ(platform::ColorVariant(0x80000008u).toInt(), static_cast<std::int32_t>(0x80000008u));
}

TEST(PropertyConvert, BooleansFloatsTextsAndFonts) {
  bool flag = false;
  // -1 converts to true. Text is matched without regard to case, since FALSE and True both pass,
  // while another word such as yes fails.
  EXPECT_TRUE(platform::ToBool(QVariant(-1), &flag).ok());
  EXPECT_TRUE(flag);
  EXPECT_TRUE(platform::ToBool(QVariant(QStringLiteral("FALSE")), &flag).ok());
  EXPECT_FALSE(flag);
  EXPECT_TRUE(platform::ToBool(QVariant(QStringLiteral("True")), &flag).ok());
  EXPECT_TRUE(flag);
  EXPECT_FALSE(platform::ToBool(QVariant(QStringLiteral("yes")), &flag).ok());

  float size = 0.0f;
  EXPECT_TRUE(platform::ToFloat(QVariant(9.75), &size).ok());
  EXPECT_EQ(size, 9.75f);
  // 1e39 is finite as a double but above the largest float, about 3.4e38, so the narrowing is
  // refused.
  EXPECT_FALSE(platform::ToFloat(QVariant(1e39), &size).ok()) << "beyond the float range";
  EXPECT_FALSE(platform::ToFloat(QVariant(QStringLiteral("big")), &size).ok());

  QString text;
  // ToText writes a bool as True with a capital and a number as its decimal digits; a font has no
  // text form.
  EXPECT_TRUE(platform::ToText(QVariant(true), &text).ok());
  EXPECT_EQ(text, QStringLiteral("True"));
  EXPECT_TRUE(platform::ToText(QVariant(12), &text).ok());
  EXPECT_EQ(text, QStringLiteral("12"));
  EXPECT_FALSE(platform::ToText(QVariant::fromValue(FontValue{}), &text).ok());

  FontValue font;
  // A font name given as a string does not make a font; only a FontValue held in the variant
  // converts.
  EXPECT_FALSE(platform::ToFont(QVariant(QStringLiteral("Tahoma")), &font).ok());
  FontValue bold;
  bold.name = QStringLiteral("Tahoma");
  bold.weight = 700;
  EXPECT_TRUE(platform::ToFont(QVariant::fromValue(bold), &font).ok());
  EXPECT_EQ(font, bold);
}

TEST(PropertyConvert, ReadingNamesTheSettingInItsErrorAndUsesTheDefault) {
  platform::PropertyBag bag;
  bag.Set(QStringLiteral("max"), QStringLiteral("lots"));
  std::int32_t value = 0;
  // The bag holds max in lower case and the read asks for Max, so the lookup ignores case. The
  // stored value lots fails ToInt32, and the message quotes the setting as the caller spelt it,
  // together with the bad value.
  const Status s = platform::ReadInt32(bag, QStringLiteral("Max"), 10, &value);
  ASSERT_FALSE(s.ok());
  EXPECT_TRUE(s.message().contains(QStringLiteral("\"Max\""))) << s.message().toStdString();
  EXPECT_TRUE(s.message().contains(QStringLiteral("lots"))) << s.message().toStdString();

  // An absent name is not an error: the default 3 is written.
  EXPECT_TRUE(platform::ReadInt32(bag, QStringLiteral("Min"), 3, &value).ok());
  EXPECT_EQ(value, 3);
}

TEST(PropertyConvert, FixedPointSizeKeepsFourDecimals) {
  EXPECT_EQ(platform::FixedPointSize(9.75).toDouble(), 9.75);
  // Rounded to four decimals, 8.123456 becomes 8.1235.
  EXPECT_EQ(platform::FixedPointSize(8.123456).toDouble(), 8.1235);
  // A float size equal to its fixed-point default is not stored.
  platform::PropertyBag bag;
  // 9.75 is exact in binary, so the float and the fixed-point default compare equal and
  // WriteProperty leaves the bag empty.
  bag.WriteProperty(QStringLiteral("FontSize"), 9.75f, platform::FixedPointSize(9.75));
  EXPECT_TRUE(bag.IsEmpty());
}

}  // namespace
