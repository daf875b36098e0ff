/*
 * Checks the platform font helpers. The bundled Tahoma and Marlett faces are registered with Qt,
 * and point sizes become whole pixel sizes at the current twips-per-pixel scale. Measurements give
 * the full cell height and the text width, and an unknown face falls back without Qt logging
 * anything.
 */
#include "platform/fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <gtest/gtest.h>

#include "test_support.h"

namespace {

using testing_support::ScopedTwipsPerPixel;

// Builds a FontValue with weight 400 unless another weight is given.
platform::FontValue Font(const char* name, float size, std::int16_t weight = 400) {
  platform::FontValue font;
  font.name = QString::fromLatin1(name);
  font.size = size;
  font.weight = weight;
  return font;
}

TEST(Fonts, TheBundledFacesAreAvailable) {
  EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Tahoma")));
  EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Marlett")));
  EXPECT_EQ(QFontInfo(platform::ToQFont(Font("Tahoma", 9.75f))).family(), QStringLiteral("Tahoma"));
}

TEST(Fonts, PointsBecomeWholePixelsAtTheScreensScale) {
  struct Row {
    const char* name;
    float twips_per_pixel;
    float points;
    int pixels;
  };
  // Each row is points x 20 twips / twips per pixel, in whole pixels: 9.75 x 20 / 15 = 13, and
  // 9.75 x 20 / 12 = 16.25 gives 16. 0.1 gives 0.13, yet is raised to 1 so the text stays visible.
  const Row rows[] = {
      {"9.75 at 15", 15, 9.75f, 13}, {"8.25 at 15", 15, 8.25f, 11}, {"9 at 15", 15, 9.0f, 12},
      {"9.75 at 12", 12, 9.75f, 16}, {"tiny stays visible", 15, 0.1f, 1},
  };
  for (const Row& r : rows) {
    ScopedTwipsPerPixel scale(r.twips_per_pixel);
    EXPECT_EQ(platform::FontPixelSize(r.points), r.pixels) << r.name;
    EXPECT_EQ(platform::ToQFont(Font("Tahoma", r.points)).pixelSize(), r.pixels) << r.name;
  }
}

TEST(Fonts, TextHeightIsTheFontsFullCell) {
  ScopedTwipsPerPixel scale;
  const platform::TextMetrics tahoma = platform::MeasureFont(Font("Tahoma", 9.75f));
  // TextHeight is ascent plus descent: 13 + 3 = 16.
  EXPECT_EQ(tahoma.ascent, 13);
  EXPECT_EQ(tahoma.descent, 3);
  EXPECT_EQ(platform::TextHeight(Font("Tahoma", 9.75f)), 16);
  EXPECT_EQ(platform::TextHeight(Font("Tahoma", 8.25f, 700)), 13);
  EXPECT_GT(platform::TextWidth(Font("Tahoma", 9.75f), QStringLiteral("Load Picture")),
            platform::TextWidth(Font("Tahoma", 9.75f), QStringLiteral("Boton")));
}

TEST(Fonts, AMissingFaceFallsBackSilently) {
  // The handler is a capture-less lambda passed as a function pointer, so the counter has to be
  // static. It is reset because a static keeps its value between runs.
  static int messages = 0;
  messages = 0;
  const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {
    ++messages;
  });
  const platform::FontValue missing = Font("No Such Face", 9.75f);
  const int height = platform::TextHeight(missing);
  const int width = platform::TextWidth(missing, QStringLiteral("Boton"));
  // The earlier handler is restored straight after measuring, so only the messages from these
  // measurements are counted.
  qInstallMessageHandler(previous);
  EXPECT_GT(height, 0);
  EXPECT_GT(width, 0);
  EXPECT_EQ(messages, 0);
}

}  // namespace
