#pragma once
// What the four skinned controls (elframe, elboton, elcombo, elprogress)
// share: a control surface placed and sized by its host in twips, the host's
// font as the default of the font settings, the report of every property
// change by name, the device-context handle of the surface and the backdrop
// blend into it.
//
// How a host uses a control, in this order:
//   1. create it (the constructor gives the design values and runs the
//      control's initialisation),
//   2. SetAmbientFont(the host window's font), then ReadProperties(stored
//      settings), which returns an error for a setting that does not convert,
//   3. Move(left, top, width, height) in twips (the resize handler runs),
//   4. show it (or its window).
// Events are Qt signals of each control; the mouse arguments are passed on
// exactly as the part that received the event delivered them.
//
// Each control's properties (BackColor, Enabled, ...) hide the surface's
// setters of the same name: set them through the control, whose setters
// report the change.

#include <QString>
#include <cstdint>

#include "platform/alpha_blend.h"
#include "platform/control_surface.h"
#include "platform/font_value.h"
#include "platform/status.h"

namespace controls {

// The text font the controls are designed with: "Tahoma" 9.75 points, normal
// weight.
inline platform::FontValue DesignTextFont() {
  return platform::FontValue{QStringLiteral("Tahoma"), 9.75f, 400, false, false, false, 0};
}

class SkinnedControl : public platform::ControlSurface {
  Q_OBJECT

 public:
  explicit SkinnedControl(QWidget* parent);

  // The host's font, the default of the font settings. A host that sets none
  // gives the platform's default font.
  void SetAmbientFont(const platform::FontValue& font) { ambient_font_ = font; }
  const platform::FontValue& AmbientFont() const { return ambient_font_; }

  // The device-context handle of the control's surface.
  std::int32_t get_the_hdc() const { return hDC(); }

  // The last blend record and its packed form (both zero at creation).
  const platform::BlendFunction& BlendFunc() const { return blend_func; }
  std::int32_t BlendPacked() const { return blend_packed; }

 signals:
  void PropertyChanged(const QString& name);

 protected:
  void ReportChange(const char* name) { emit PropertyChanged(QString::fromLatin1(name)); }

  // The backdrop blend: clears the surface, fills the blend record with the
  // constant alpha `cantidad` and blends the source device context `origen`
  // (any: the host window, a picture surface, another control; see
  // platform/device_context.h) at (X, Y) into the surface, inside the
  // one-pixel border when `inset`, over the whole surface otherwise. A `cantidad` outside 0..255 is an error
  // (the surface is already cleared, blend_packed keeps its value); a blend
  // that cannot be made is ignored.
  platform::Status BlendBackdrop(std::int32_t origen, std::int32_t X, std::int32_t Y, std::int16_t cantidad,
                                 bool inset);

  platform::BlendFunction blend_func{};
  std::int32_t blend_packed = 0;

 private:
  platform::FontValue ambient_font_;
};

// The default of a stored font size: the host font's size as a fixed-point
// value with four decimal places.
QVariant AmbientFontSize(const platform::FontValue& ambient);

}  // namespace controls
