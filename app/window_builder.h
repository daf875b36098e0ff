#pragma once
// Making a window's controls from its layout (layout.h), and writing a
// layout back from the controls.
//
// BuildWindow gives `window` the layout's window settings (frame, size, fill
// colour, caption, icon, place) and creates every control by its kind, in
// the layout's order, inside its container: the window itself, or the
// ContainerWidget() of an elframe or elcombo created before it.
//
// Units: the layout holds twips at 15 to the pixel. A control inside a frame
// or list is placed in twips, converted with the screen's twips per pixel
// (platform::TwipsPerPixelX/Y); a control on the window is placed in the
// window's unit: on a window that measures in pixels (ScaleMode 3) the
// layout's twips / 15 are its pixels, on one that measures in twips its
// twips are converted with the screen's ratio like those in a frame. Skinned
// controls are always handed their place and size in twips.
//
// Enabled: a skinned control is enabled when both its layout's enabled
// value and its stored "Enabled" say so; a layout's false is set through the
// control's own Enabled after its stored settings are read.
//
// Fonts: the window's font is the layout's, or platform::DefaultHostFont()
// when the layout leaves it. A label without a font of its own takes the
// window's font; every skinned control gets the window's font as its
// ambient font before its stored settings are read.
//
// A stored setting that a control cannot take, a picture resource that
// cannot be read or a container that is not there stops the build with an
// error naming the window, the control and the cause; the controls made so
// far stay on the window.

#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/layout.h"
#include "platform/file_dialog.h"
#include "platform/font_value.h"
#include "platform/status.h"

namespace app {

// The controls BuildWindow made for one window. The widgets belong to the
// window (Qt parents); the dialogs belong to this object.
class BuiltWindow {
 public:
  struct Control {
    QString name;
    ControlKind kind = ControlKind::Label;
    QWidget* widget = nullptr;  // null for a dialog
  };

  BuiltWindow() = default;
  BuiltWindow(BuiltWindow&&) noexcept = default;
  BuiltWindow& operator=(BuiltWindow&&) noexcept = default;

  const std::vector<Control>& Controls() const { return controls_; }
  // The widget of the control called `name` (exact case), or null.
  QWidget* Widget(const QString& name) const;
  // The same, when it is a T.
  template <typename T>
  T* Find(const QString& name) const {
    return qobject_cast<T*>(Widget(name));
  }
  // The dialog component called `name`, or null.
  platform::OpenFileDialog* Dialog(const QString& name) const;

  // The window's font: the one its controls were given.
  const platform::FontValue& HostFont() const { return host_font_; }

 private:
  friend platform::Status BuildWindow(const WindowLayout& layout, QWidget& window, BuiltWindow& built);

  std::vector<Control> controls_;
  std::vector<std::pair<QString, std::unique_ptr<platform::OpenFileDialog>>> dialogs_;
  platform::FontValue host_font_;
};

// Applies the window settings of `layout` to `window` and creates its
// controls into `built` (which is emptied first). Call it before the window
// is shown.
platform::Status BuildWindow(const WindowLayout& layout, QWidget& window, BuiltWindow& built);

// The layout of `window` as its controls stand now: places, sizes, texts,
// fonts, colours, visibility and settings read from the widgets, and each
// skinned instance's stored settings from its WriteProperties (names in
// lower case), after the host's own `_extentx` and `_extenty` (the size in
// HIMETRIC, kept from `design` while the size is the design size). What a
// widget does not hold (window colour, icon, picture resources, tab order)
// is taken from `design`, the layout the window was built from.
platform::Status CaptureLayout(const WindowLayout& design, const QWidget& window, const BuiltWindow& built,
                               WindowLayout& layout);

}  // namespace app
