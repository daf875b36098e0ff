/*
 * Builds a window's widgets from its WindowLayout, and reads live widgets back into a layout.
 * BuildWindow resets the BuiltWindow, applies the window's own settings, then makes the controls
 * in layout order, each under the window or under a frame or list made earlier, and records its
 * name, kind and widget so that later controls and callers can look it up. Dialog entries become
 * OpenFileDialog objects with no widget. Layout values are twips at a fixed ratio to window
 * pixels, and Units converts them to each container's pixels or twips and back. CaptureLayout
 * starts from the design layout and overwrites each control's place, state and settings from its
 * widget, failing on a control that is missing or of another kind.
 */
#include "app/window_builder.h"

#include <QPalette>
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/builtin_data.h"
#include "app/form_fx.h"
#include "controls/elboton.h"
#include "controls/elcombo.h"
#include "controls/elframe.h"
#include "controls/elprogress.h"
#include "platform/fonts.h"
#include "platform/label.h"
#include "platform/picture_surface.h"
#include "platform/pixel_grid.h"
#include "platform/screen.h"

namespace app {
namespace {

using platform::Status;

// Layout twips per window pixel, a fixed ratio: a container in pixels divides by it, whatever
// twips per pixel the screen reports.
constexpr double kLayoutTwips = kLayoutTwipsPerPixel;

// The twips of the layout's host extents (HIMETRIC: 2540 to the inch, 1440
// twips to the inch).
int TwipsToHimetric(int twips) { return static_cast<int>(std::lround(twips * 2540.0 / 1440.0)); }

// std::lround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int Round(double value) { return static_cast<int>(std::lround(value)); }

// How places and sizes given in layout twips reach a container, and back.
class Units {
 public:
  // `twips`: the container measures in twips (a frame, a list, or a window
  // whose ScaleMode is twips); otherwise in the window's pixels.
  explicit Units(bool twips) : twips_(twips) {}

  // The result stays fractional; MakeLabel hands it on as a float, and MakePicture rounds it with
  // platform::ToPixel.
  double PixelsX(int layoutTwips) const { return layoutTwips / (twips_ ? platform::TwipsPerPixelX() : kLayoutTwips); }
  double PixelsY(int layoutTwips) const { return layoutTwips / (twips_ ? platform::TwipsPerPixelY() : kLayoutTwips); }
  // The twips a skinned control is handed for a layout value.
  float ControlTwipsX(int layoutTwips) const {
    // A skinned control is handed twips in either case; in a pixel container the layout value is
    // turned into window pixels first, then into the screen's twips.
    return static_cast<float>(twips_ ? layoutTwips : layoutTwips / kLayoutTwips * platform::TwipsPerPixelX());
  }
  float ControlTwipsY(int layoutTwips) const {
    return static_cast<float>(twips_ ? layoutTwips : layoutTwips / kLayoutTwips * platform::TwipsPerPixelY());
  }

  // The inverse of PixelsX, rounded to whole layout twips.
  int LayoutFromPixelsX(double pixels) const {
    return Round(pixels * (twips_ ? platform::TwipsPerPixelX() : kLayoutTwips));
  }
  int LayoutFromPixelsY(double pixels) const {
    return Round(pixels * (twips_ ? platform::TwipsPerPixelY() : kLayoutTwips));
  }
  // The inverse of ControlTwipsX, rounded to whole layout twips.
  int LayoutFromControlX(float twips) const {
    return Round(twips_ ? twips : twips / platform::TwipsPerPixelX() * kLayoutTwips);
  }
  int LayoutFromControlY(float twips) const {
    return Round(twips_ ? twips : twips / platform::TwipsPerPixelY() * kLayoutTwips);
  }

  bool twips() const { return twips_; }

 private:
  // Fixed at construction; BuildWindow and CaptureLayout make one Units per control, from where
  // its container is.
  bool twips_;
};

// Left, and any value that is not one of the three cases, gives Left.
platform::Label::Alignment ToLabelAlignment(TextAlignment a) {
  switch (a) {
    case TextAlignment::Right: return platform::Label::Alignment::Right;
    case TextAlignment::Center: return platform::Label::Alignment::Center;
    case TextAlignment::Left: break;
  }
  return platform::Label::Alignment::Left;
}

// Left, and any value that is not one of the three cases, gives Left.
TextAlignment FromLabelAlignment(platform::Label::Alignment a) {
  switch (a) {
    case platform::Label::Alignment::Right: return TextAlignment::Right;
    case platform::Label::Alignment::Center: return TextAlignment::Center;
    case platform::Label::Alignment::Left: break;
  }
  return TextAlignment::Left;
}

// The prefix of every per-control error message, as in "Layout <window>, control <control>".
QString Where(const WindowLayout& layout, const ControlLayout& c) {
  return QStringLiteral("Layout %1, control %2").arg(layout.name, c.name);
}

// ---------------------------------------------------------------------------
// Creating each kind.

QWidget* MakeLabel(const ControlLayout& c, const Units& units, const platform::FontValue& hostFont, QWidget* parent) {
  auto* label = new platform::Label(parent);
  label->setObjectName(c.name);
  // A control without a font of its own takes the window's host font.
  label->SetFont(c.font.value_or(hostFont));
  if (c.foreColor) label->SetForeColor(*c.foreColor);
  label->SetAlignment(ToLabelAlignment(c.alignment));
  label->SetAutoSize(c.autoSize);
  label->SetCaption(c.caption);
  // A label is placed in pixels of its container, here with fractions kept.
  label->Move(static_cast<float>(units.PixelsX(c.left)), static_cast<float>(units.PixelsY(c.top)),
              static_cast<float>(units.PixelsX(c.width)), static_cast<float>(units.PixelsY(c.height)));
  label->SetEnabled(c.enabled);
  label->SetVisible(c.visible);
  return label;
}

Status MakePicture(const WindowLayout& layout, const ControlLayout& c, const Units& units, QWidget* parent,
                   QWidget*& made) {
  QImage picture;
  if (!c.picture.isEmpty()) {
    InitBuiltinData();
    picture = QImage(c.picture);
    // A picture that cannot be read fails before any widget is made, so `made` stays null and
    // BuildWindow records nothing for this control.
    if (picture.isNull()) {
      return Status::Error(QStringLiteral("%1: cannot read the picture %2").arg(Where(layout, c), c.picture));
    }
  }
  using S = platform::PictureSurface;
  auto* surface = new S(parent);
  // Set as soon as the widget exists, so that BuildWindow records it.
  made = surface;
  surface->setObjectName(c.name);
  // Tells the surface which unit its container measures in, which decides how the sizes given
  // below are read.
  surface->SetContainerUnit(units.twips() ? S::ContainerUnit::Twips : S::ContainerUnit::Pixels);
  surface->SetScaleMode(c.scaleMode);
  surface->SetBorderStyle(c.borderStyle);
  surface->SetAppearance(c.appearance);
  if (c.backColor) surface->SetBackColor(*c.backColor);
  if (c.foreColor) surface->SetForeColor(*c.foreColor);
  // Its size is given in its container's units: twips, or the window's pixels.
  surface->SetWidth(static_cast<float>(units.twips() ? c.width : units.PixelsX(c.width)));
  surface->SetHeight(static_cast<float>(units.twips() ? c.height : units.PixelsY(c.height)));
  // Unlike the size, the position goes in as whole window pixels.
  surface->move(platform::ToPixel(units.PixelsX(c.left)), platform::ToPixel(units.PixelsY(c.top)));
  surface->SetAutoSize(c.autoSize);
  if (!picture.isNull()) surface->SetPicture(picture);
  surface->setEnabled(c.enabled);
  surface->setVisible(c.visible);
  return Status::Ok();
}

template <typename Control>
Status MakeSkinned(const WindowLayout& layout, const ControlLayout& c, const Units& units,
                   const platform::FontValue& hostFont, QWidget* parent, QWidget*& made) {
  auto* control = new Control(parent);
  // Set before ReadProperties, so that a control whose stored properties fail is still recorded;
  // its parent widget owns it either way.
  made = control;
  control->setObjectName(c.name);
  control->SetAmbientFont(hostFont);
  // An error from the control's own properties is passed on with the layout and control names in
  // front.
  if (Status read = control->ReadProperties(c.settings); !read) {
    return Status::Error(QStringLiteral("%1: %2").arg(Where(layout, c), read.message()));
  }
  control->Move(units.ControlTwipsX(c.left), units.ControlTwipsY(c.top), units.ControlTwipsX(c.width),
                units.ControlTwipsY(c.height));
  // Through the control's own Enabled, so that it disables the control's
  // parts with it and reads back what was set; a stored "Enabled" false
  // stays.
  if (!c.enabled) control->SetEnabled(false);
  // Qt's own visibility rather than a control property; CaptureSkinned reads it back with
  // isHidden.
  control->setVisible(c.visible);
  return Status::Ok();
}

// The widget inside which a control called `container` places its children,
// and whether it measures in twips.
QWidget* ContainerOf(const BuiltWindow& built, const QString& container, bool& twips) {
  // Only frames and lists hold children, and both measure in twips; when neither is found the
  // result is null and the caller fails, so the flag set here goes unused.
  twips = true;
  if (auto* frame = built.Find<controls::elframe>(container)) return frame->ContainerWidget();
  if (auto* list = built.Find<controls::elcombo>(container)) return list->ContainerWidget();
  return nullptr;
}

void ApplyWindowSettings(const WindowLayout& layout, QWidget& window) {
  window.setObjectName(layout.name);
  if (layout.frameless) form_fx::MakeFrameless(window);
  // A fixed size, so the window cannot be resized.
  window.setFixedSize(layout.PixelSize());
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, platform::ToQColor(layout.backColor));
  window.setPalette(palette);
  window.setAutoFillBackground(true);
  window.setWindowTitle(layout.caption);
  if (!layout.icon.isEmpty()) {
    InitBuiltinData();
    window.setWindowIcon(QIcon(layout.icon));
  }
  // The same font BuildWindow keeps as the host font for its controls.
  window.setFont(platform::ToQFont(layout.font.value_or(platform::DefaultHostFont())));
  // Done after the size is fixed, so the window is centred by its final size.
  if (layout.centerOnScreen) form_fx::CenterOnScreen(window);
}

// The widgets that take the focus by Tab for one control: the control
// itself, or else the parts inside it that do (the list inside elcombo).
std::vector<QWidget*> TabStops(QWidget* control) {
  // A control that takes Tab focus itself is one stop; otherwise its focusable parts become stops,
  // in findChildren order, which looks through all descendants.
  if ((control->focusPolicy() & Qt::TabFocus) != 0) return {control};
  std::vector<QWidget*> stops;
  for (QWidget* part : control->findChildren<QWidget*>()) {
    // Popups of a part (a list's drop-down) are windows of their own.
    if ((part->focusPolicy() & Qt::TabFocus) != 0 && !part->isWindow() && part->window() == control->window()) {
      stops.push_back(part);
    }
  }
  return stops;
}

// Qt orders only widgets that take the focus; labels and picture surfaces
// keep their place in the layout's order without taking part.
void ApplyTabOrder(const WindowLayout& layout, const BuiltWindow& built) {
  // Dialogs, which have no widget, and controls with a negative tabIndex are left out.
  std::vector<std::pair<int, QWidget*>> order;
  for (const ControlLayout& c : layout.controls) {
    if (QWidget* w = built.Widget(c.name); w != nullptr && c.tabIndex >= 0) order.emplace_back(c.tabIndex, w);
  }
  // A stable sort keeps controls with equal tabIndex in layout order: two controls with index 3
  // are chained in the order they appear.
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  QWidget* previous = nullptr;
  for (const auto& [index, control] : order) {
    for (QWidget* stop : TabStops(control)) {
      // The chain runs across controls, so the first part of one control follows the last part of
      // the one before it.
      if (previous != nullptr) QWidget::setTabOrder(previous, stop);
      previous = stop;
    }
  }
}

// ---------------------------------------------------------------------------
// Reading the controls back.

void CaptureLabel(const platform::Label& label, const Units& units, const platform::FontValue& hostFont,
                  ControlLayout& c) {
  // A label reports its place in pixels of its container; units turns them back into layout twips.
  c.left = units.LayoutFromPixelsX(label.Left());
  c.top = units.LayoutFromPixelsY(label.Top());
  c.width = units.LayoutFromPixelsX(label.Width());
  c.height = units.LayoutFromPixelsY(label.Height());
  c.visible = label.Visible();
  c.enabled = label.Enabled();
  c.caption = label.Caption();
  c.alignment = FromLabelAlignment(label.TextAlignment());
  c.autoSize = label.AutoSize();
  // A colour is written when the design had one or when it differs from kSysWindowText, so an
  // untouched label keeps no explicit colour.
  if (c.foreColor || label.ForeColor() != platform::kSysWindowText) c.foreColor = label.ForeColor();
  // Written on the same rule: only when the design had a font or the label's differs from the host
  // font.
  if (c.font || label.Font() != hostFont) c.font = label.Font();
}

void CapturePicture(const platform::PictureSurface& surface, const Units& units, ControlLayout& c) {
  // A surface made with default settings, built only to compare colours against, so a colour is
  // written only when the design had one or it was changed.
  const platform::PictureSurface fresh;  // the defaults of a surface
  // Position and size come from Qt's geometry, in pixels of its container.
  c.left = units.LayoutFromPixelsX(surface.x());
  c.top = units.LayoutFromPixelsY(surface.y());
  c.width = units.LayoutFromPixelsX(surface.width());
  c.height = units.LayoutFromPixelsY(surface.height());
  c.visible = !surface.isHidden();
  c.enabled = surface.isEnabled();
  c.autoSize = surface.AutoSize();
  c.scaleMode = surface.ScaleMode();
  c.borderStyle = surface.BorderStyle();
  c.appearance = surface.Appearance();
  if (c.backColor || surface.BackColor() != fresh.BackColor()) c.backColor = surface.BackColor();
  if (c.foreColor || surface.ForeColor() != fresh.ForeColor()) c.foreColor = surface.ForeColor();
}

template <typename Control>
void CaptureSkinned(const Control& control, const Units& units, const ControlLayout& design, ControlLayout& c) {
  // Skinned controls report twips, which LayoutFromControl converts back into layout twips.
  c.left = units.LayoutFromControlX(control.Left());
  c.top = units.LayoutFromControlY(control.Top());
  c.width = units.LayoutFromControlX(control.Width());
  c.height = units.LayoutFromControlY(control.Height());
  c.visible = !control.isHidden();
  c.enabled = control.Enabled();

  platform::PropertyBag written;
  control.WriteProperties(written);
  platform::PropertyBag settings;
  const QString extentX = QStringLiteral("_extentx");
  const QString extentY = QStringLiteral("_extenty");
  // When the size is unchanged and the design stored an extent, the stored value is kept as it
  // was; otherwise it is computed from twips in HIMETRIC: 1440 twips gives 2540.
  settings.Set(extentX, c.width == design.width && design.settings.Contains(extentX)
                            ? design.settings.ReadProperty(extentX, {})
                            : QVariant(TwipsToHimetric(c.width)));
  settings.Set(extentY, c.height == design.height && design.settings.Contains(extentY)
                            ? design.settings.ReadProperty(extentY, {})
                            : QVariant(TwipsToHimetric(c.height)));
  // Properties the control writes are added under lower-case names. Settings are built from
  // nothing, so any other design setting that the control does not write again is dropped.
  for (const QString& name : written.Names()) settings.Set(name.toLower(), written.ReadProperty(name, {}));
  c.settings = std::move(settings);
}

// Runs `capture` on `widget` as a T; false when it is not one.
template <typename T, typename Capture>
bool CaptureAs(QWidget* widget, Capture capture) {
  // qobject_cast gives null for a widget of any other class, so a name bound to another kind is
  // reported rather than misread.
  T* control = qobject_cast<T*>(widget);
  if (control == nullptr) return false;
  capture(*control);
  return true;
}

}  // namespace

// A linear search in creation order; when two controls share a name, the first one made is found.
QWidget* BuiltWindow::Widget(const QString& name) const {
  for (const Control& c : controls_) {
    if (c.name == name) return c.widget;
  }
  return nullptr;
}

// A linear search; when two dialogs share a name, the first is found.
platform::OpenFileDialog* BuiltWindow::Dialog(const QString& name) const {
  for (const auto& [dialogName, dialog] : dialogs_) {
    if (dialogName == name) return dialog.get();
  }
  return nullptr;
}

platform::Status BuildWindow(const WindowLayout& layout, QWidget& window, BuiltWindow& built) {
  // Starts from an empty record, so a rebuild keeps none of the earlier controls.
  built = BuiltWindow{};
  built.host_font_ = layout.font.value_or(platform::DefaultHostFont());
  ApplyWindowSettings(layout, window);
  // Controls placed directly on the window measure in twips only when the layout's ScaleMode is
  // twips.
  const Units windowUnits(layout.scaleMode == kScaleTwips);

  for (const ControlLayout& c : layout.controls) {
    if (c.kind == ControlKind::Dialog) {
      // The dialog is owned by `built`. Its control entry has a null widget, so Widget finds
      // nothing for it and it stays out of the tab order.
      built.dialogs_.emplace_back(c.name, std::make_unique<platform::OpenFileDialog>(&window));
      built.controls_.push_back({c.name, c.kind, nullptr});
      continue;
    }
    QWidget* parent = &window;
    bool twips = windowUnits.twips();
    // The container must be a frame or list that comes earlier in the layout; one that comes later
    // is not yet in `built`.
    if (c.container != layout.name) {
      parent = ContainerOf(built, c.container, twips);
      if (parent == nullptr) {
        return Status::Error(QStringLiteral("%1: its container %2 is not a frame or list made before it")
                                 .arg(Where(layout, c), c.container));
      }
    }
    const Units units(twips);
    QWidget* made = nullptr;
    Status status = Status::Ok();
    switch (c.kind) {
      case ControlKind::Label: made = MakeLabel(c, units, built.host_font_, parent); break;
      case ControlKind::Picture: status = MakePicture(layout, c, units, parent, made); break;
      case ControlKind::ElBoton:
        status = MakeSkinned<controls::elboton>(layout, c, units, built.host_font_, parent, made);
        break;
      case ControlKind::ElFrame:
        status = MakeSkinned<controls::elframe>(layout, c, units, built.host_font_, parent, made);
        break;
      case ControlKind::ElCombo:
        status = MakeSkinned<controls::elcombo>(layout, c, units, built.host_font_, parent, made);
        break;
      case ControlKind::ElProgress:
        status = MakeSkinned<controls::elprogress>(layout, c, units, built.host_font_, parent, made);
        break;
      case ControlKind::Dialog: break;
    }
    // A widget made before its step failed is still recorded, so `built` lists every control
    // created under the window.
    if (made != nullptr) built.controls_.push_back({c.name, c.kind, made});
    if (!status) return status;
  }
  // The tab order is set only once every control exists, and only when the build succeeded.
  ApplyTabOrder(layout, built);
  return Status::Ok();
}

platform::Status CaptureLayout(const WindowLayout& design, const QWidget& window, const BuiltWindow& built,
                               WindowLayout& layout) {
  // Copied from the design first, so anything not read from the widgets, such as names, kinds,
  // containers, tab indexes and pictures, comes through unchanged.
  layout = design;
  layout.frameless = window.windowFlags().testFlag(Qt::FramelessWindowHint);
  // The window's size is converted at the fixed layout ratio, whatever the layout's ScaleMode.
  layout.width = Round(window.width() * kLayoutTwips);
  layout.height = Round(window.height() * kLayoutTwips);
  layout.caption = window.windowTitle();
  const Units windowUnits(layout.scaleMode == kScaleTwips);

  for (ControlLayout& c : layout.controls) {
    if (c.kind == ControlKind::Dialog) {
      // A dialog is only checked to exist; nothing about it is read back.
      if (built.Dialog(c.name) == nullptr) {
        return Status::Error(QStringLiteral("%1: no such dialog").arg(Where(layout, c)));
      }
      continue;
    }
    QWidget* widget = built.Widget(c.name);
    if (widget == nullptr) return Status::Error(QStringLiteral("%1: no such control").arg(Where(layout, c)));
    // Controls inside a frame or list measure in twips; the others follow the window's ScaleMode,
    // as at build time.
    const Units units(c.container == layout.name ? windowUnits.twips() : true);
    // Each entry comes from the copy of the design, so Find has an entry for its name.
    const ControlLayout& original = *design.Find(c.name);
    bool captured = false;
    switch (c.kind) {
      case ControlKind::Label:
        captured = CaptureAs<platform::Label>(widget, [&](auto& x) { CaptureLabel(x, units, built.HostFont(), c); });
        break;
      case ControlKind::Picture:
        captured = CaptureAs<platform::PictureSurface>(widget, [&](auto& x) { CapturePicture(x, units, c); });
        break;
      case ControlKind::ElBoton:
        captured = CaptureAs<controls::elboton>(widget, [&](auto& x) { CaptureSkinned(x, units, original, c); });
        break;
      case ControlKind::ElFrame:
        captured = CaptureAs<controls::elframe>(widget, [&](auto& x) { CaptureSkinned(x, units, original, c); });
        break;
      case ControlKind::ElCombo:
        captured = CaptureAs<controls::elcombo>(widget, [&](auto& x) { CaptureSkinned(x, units, original, c); });
        break;
      case ControlKind::ElProgress:
        captured = CaptureAs<controls::elprogress>(widget, [&](auto& x) { CaptureSkinned(x, units, original, c); });
        break;
      case ControlKind::Dialog: break;
    }
    // Also reached when a widget's class does not match its layout kind, since CaptureAs returns
    // false.
    if (!captured) return Status::Error(QStringLiteral("%1: the control is of another kind").arg(Where(layout, c)));
  }
  return Status::Ok();
}

}  // namespace app
