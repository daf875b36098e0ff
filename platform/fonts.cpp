/*
 * Turns a stored FontValue into a QFont at a whole pixel size, and measures text with that QFont.
 * ToQFont is shared by MeasureFont, TextHeight, TextWidth and the drawing code, so all of them use
 * the pixel size FontPixelSize gives. MeasureFont takes the face's own ascent and descent from its
 * font tables. When the face lacks them, it falls back to Qt's metrics.
 */
#include "platform/fonts.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QRawFont>
#include <algorithm>
#include <cmath>

#include "platform/pixel_grid.h"
#include "platform/screen.h"

namespace platform {
namespace {

constexpr double kTwipsPerPoint = 20.0;

// Reads the unsigned 16-bit big-endian value at offset; the caller has already checked that offset
// + 1 lies inside the table.
std::uint16_t BigEndian16(const QByteArray& table, int offset) {
  return static_cast<std::uint16_t>((static_cast<std::uint8_t>(table[offset]) << 8) |
                                    static_cast<std::uint8_t>(table[offset + 1]));
}

}  // namespace

int LoadBundledFonts() {
  const char* const files[] = {"tahoma.ttf", "tahomabd.ttf", "marlett.ttf"};
  int loaded = 0;
  for (const char* file : files) {
    const QString path = QLatin1String(kBundledFontFolder) + QLatin1String(file);
    // addApplicationFont returns -1 for a file it could not add, so only the files Qt accepted are
    // counted.
    if (QFontDatabase::addApplicationFont(path) >= 0) ++loaded;
  }
  return loaded;
}

FontValue DefaultHostFont() {
  FontValue font;
  font.name = QStringLiteral("MS Sans Serif");
  font.size = 8.25f;
  font.weight = 400;
  return font;
}

int FontPixelSize(float points) {
  // Example: 8.25 points at 15 twips per pixel gives 8.25 * 20 / 15 = 11 pixels; the max keeps a
  // zero or tiny size at 1 pixel.
  return std::max(1, ToPixel(static_cast<double>(points) * kTwipsPerPoint / TwipsPerPixelY()));
}

QFont ToQFont(const FontValue& font) {
  QFont q;
  // An empty name sets no family, leaving Qt's default face.
  if (!font.name.isEmpty()) q.setFamilies({font.name});
  q.setPixelSize(FontPixelSize(font.size));
  // The clamp turns a stored weight outside QFont's 1..1000 range, such as 0, into a weight QFont
  // accepts.
  q.setWeight(static_cast<QFont::Weight>(std::clamp<int>(font.weight, 1, 1000)));
  q.setItalic(font.italic);
  q.setUnderline(font.underline);
  q.setStrikeOut(font.strikethrough);
  return q;
}

TextMetrics MeasureFont(const FontValue& font) {
  const QFont q = ToQFont(font);
  const QRawFont raw = QRawFont::fromFont(q);
  const QByteArray os2 = raw.fontTable("OS/2");
  const QByteArray head = raw.fontTable("head");
  // OS/2 usWinAscent / usWinDescent at bytes 74 and 76, head unitsPerEm at 18.
  if (raw.isValid() && os2.size() >= 78 && head.size() >= 20) {
    const std::uint16_t units_per_em = BigEndian16(head, 18);
    // A face that reports zero units per em would divide by zero, so it takes Qt's metrics below
    // instead.
    if (units_per_em > 0) {
      // Font units are scaled to pixels: at 2048 units per em and 13 pixels, each unit is 13/2048
      // of a pixel before rounding.
      const double scale = static_cast<double>(q.pixelSize()) / units_per_em;
      return {ToPixel(BigEndian16(os2, 74) * scale), ToPixel(BigEndian16(os2, 76) * scale)};
    }
  }
  const QFontMetrics metrics(q);
  return {metrics.ascent(), metrics.descent()};
}

int TextHeight(const FontValue& font) { return MeasureFont(font).height(); }

int TextWidth(const FontValue& font, const QString& text) {
  return QFontMetrics(ToQFont(font)).horizontalAdvance(text);
}

}  // namespace platform
