#pragma once
// Fonts of the controls and windows: the bundled faces, the conversion of a
// stored font (platform::FontValue) into a QFont, and text measurement.
//
// Sizes: a font of s points is drawn at floor(s * 20 / TwipsPerPixelY
// + 0.5) pixels (1 point = 20 twips), a whole number of pixels as the screen's
// own fonts are (9.75 points -> 13 pixels at 15 twips per pixel).
//
// Text height follows the font's own cell: the Windows ascent and descent of
// the face (its OS/2 table), each rounded to whole pixels, so "Tahoma" at 13
// pixels is 16 pixels high (13 above the baseline, 3 below). Faces without
// those metrics use Qt's. Text width is Qt's advance of the string.
//
// A font that is not installed falls back to Qt's choice of a similar face,
// silently: the text is still drawn and measured.

#include <QFont>
#include <QString>

#include "platform/font_value.h"

namespace platform {

// Folder of the bundled faces "Tahoma" (regular and bold) and "Marlett".
inline constexpr char kBundledFontFolder[] = "/usr/share/wine/fonts/";

// Adds the bundled faces to the application's fonts. Call once after the
// QApplication exists. Returns how many of the three files were loaded; a
// missing or unreadable file is skipped without a message.
int LoadBundledFonts();

// The font a host window has when its layout leaves it at the platform's
// default: "MS Sans Serif", 8.25 points, weight 400. It is not bundled: its
// text falls back to a similar face. Layouts store every font setting that
// differs from it ("Tahoma" included).
FontValue DefaultHostFont();

QFont ToQFont(const FontValue& font);

// The font's pixel size at the current twips per pixel.
int FontPixelSize(float points);

struct TextMetrics {
  int ascent = 0;   // pixels from the top of the cell down to the baseline
  int descent = 0;  // pixels below the baseline
  int height() const { return ascent + descent; }
};

TextMetrics MeasureFont(const FontValue& font);

// Height in pixels of one line of text in `font` (the same for every text).
int TextHeight(const FontValue& font);

// Width in pixels of `text` on one line in `font`.
int TextWidth(const FontValue& font, const QString& text);

}  // namespace platform
