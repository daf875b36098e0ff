#pragma once
// Window layouts as data: what a window and every control on it look like
// when the window is created, read from a JSON file (the program's own
// layouts are compiled in as Qt resources) into plain structures, and written
// back to the same form. Nothing here creates a widget.
//
// Units: places and sizes are held in twips, 15 to the pixel (the layouts
// are always whole pixels at that ratio); a control's place is its top-left
// corner measured from its container's top-left corner. Colours are colour
// values (platform::OleColor: 0x00BBGGRR or a system colour 0x800000nn).
//
// The data form, one JSON object:
//   "window":   name, frameless, centerOnScreen, width, height (twips),
//               backColor, caption, scaleMode (unit of the controls on it:
//               1 twips, 3 pixels), icon (resource path), font (optional:
//               the window's own font; absent leaves the platform's default)
//   "controls": an array in creation order; each has name, kind ("label",
//               "picture", "elboton", "elframe", "elcombo", "elprogress",
//               "dialog") and container (the window's name, or an elframe or
//               elcombo on it); all but the dialog have left, top, width,
//               height, tabIndex, visible and enabled; then by kind
//     label:    caption, alignment ("left", "right", "center"), transparent,
//               autoSize, foreColor, backColor and font (the last three
//               optional)
//     picture:  autoSize, autoRedraw, scaleMode, borderStyle, appearance,
//               picture (resource path, "" for none), backColor and
//               foreColor (optional)
//     elboton, elframe, elcombo, elprogress: settings, the instance's
//               stored settings as an array of {"name": key, TYPE: value}
//               with TYPE one of "int", "color" (a "0x..." string), "bool",
//               "double", "string", "font"
//   Colours are written as "0x..." strings; a font is {"name", "size",
//   "weight", "italic", "underline", "strikethrough", "charset"}.
// Members a kind does not have are an error, as are unknown kinds, types and
// containers, duplicate names and duplicate tab indexes.

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

#include "platform/font_value.h"
#include "platform/ole_color.h"
#include "platform/property_bag.h"
#include "platform/status.h"

namespace app {

// Resource paths of the program's two layouts.
inline const QString kMainLayoutPath = QStringLiteral(":/orvanel/layouts/main.json");
inline const QString kProcessLayoutPath = QStringLiteral(":/orvanel/layouts/process.json");

inline constexpr int kLayoutTwipsPerPixel = 15;

// ScaleMode values: the unit a window or picture surface measures in.
inline constexpr std::int16_t kScaleTwips = 1;
inline constexpr std::int16_t kScalePixels = 3;

enum class ControlKind { Label, Picture, ElBoton, ElFrame, ElCombo, ElProgress, Dialog };
enum class TextAlignment { Left, Right, Center };

struct ControlLayout {
  QString name;
  ControlKind kind = ControlKind::Label;
  QString container;
  int left = 0;  // twips
  int top = 0;
  int width = 0;
  int height = 0;
  int tabIndex = -1;  // -1: not in the tab order (the dialog)
  bool visible = true;
  bool enabled = true;

  // Labels.
  QString caption;
  TextAlignment alignment = TextAlignment::Left;
  bool transparent = false;  // the container's colour shows through

  // Labels and picture surfaces.
  bool autoSize = false;
  std::optional<platform::OleColor> foreColor;  // text or drawing colour
  std::optional<platform::OleColor> backColor;  // fill colour
  std::optional<platform::FontValue> font;      // labels; absent: the window's font

  // Picture surfaces.
  bool autoRedraw = false;  // keeps what is drawn in a persistent image
  std::int16_t scaleMode = kScaleTwips;
  std::int16_t borderStyle = 1;  // 0 none, 1 fixed single
  std::int16_t appearance = 1;   // 0 flat, 1 3D
  QString picture;               // resource path of the picture at design

  // Skinned controls: the instance's stored settings.
  platform::PropertyBag settings;

  // Place and size in pixels (twips / 15).
  QRect PixelRect() const;
};

struct WindowLayout {
  QString name;
  bool frameless = false;
  bool centerOnScreen = false;
  int width = 0;  // twips, outer = inner for a frameless window
  int height = 0;
  platform::OleColor backColor = 0x8000000Fu;  // button face
  QString caption;
  std::int16_t scaleMode = kScaleTwips;
  QString icon;
  std::optional<platform::FontValue> font;
  std::vector<ControlLayout> controls;

  QSize PixelSize() const;
  // The control called `name` (exact case), or nullptr.
  const ControlLayout* Find(const QString& name) const;
};

// Same values everywhere, the stored settings in the same order with values
// of the same types.
bool operator==(const ControlLayout& a, const ControlLayout& b);
bool operator==(const WindowLayout& a, const WindowLayout& b);

// Reads a layout from its JSON text. On failure `layout` is unspecified and
// the message says where and what.
platform::Status ParseLayout(const QByteArray& json, WindowLayout& layout);
// Reads the layout file (or resource) at `path`.
platform::Status LoadLayout(const QString& path, WindowLayout& layout);
// Writes `layout` in the form ParseLayout reads. Fails only for a stored
// setting whose value type the form cannot hold.
platform::Status WriteLayout(const WindowLayout& layout, QByteArray& json);

}  // namespace app
