#pragma once
// elboton: the skinned push button. A flat surface in BackColor with a
// one-line caption (`label`, ForeColor) and an optional black drop shadow
// (`shadow1`) one pixel right of and below it, inside a one-pixel 3D border
// that is raised at rest (lineA light on the top and left, lineB dark on the
// right and bottom) and sunken while the left button is held on the button.
//
// The caption stands at x 6 (shadow at 7) or, with CenterCaption, centred on
// the outer width (half pixels kept); it is centred vertically whenever it is
// lower than the surface. It is placed again after a setter that changes
// the caption's text, font or centring, at every resize, and each time the
// button is shown, repainted or gets the focus. The height is always 360
// twips and the width at least 500 twips.
//
// Events: Click (caption or surface clicked with the left button);
// MouseDown (after the pressed look) and MouseUp (after the look at rest is
// restored) from the caption or the surface; MouseMove from the caption only.
// The mouse arguments are those of the part under the mouse: over the
// caption, the caption's own pixels.
//
// Stored settings, written in this order: "ForeColor" (0xFFFFFF),
// "BackColor" (0x44584C), "Enabled" (true), "Caption" ("Boton"),
// "Color3DLight" (0x95AAA0), "Color3DDark" (0x80000008), "Font", "FontName",
// "FontSize", "FontItalic", "FontUnderline" (the host's font),
// "DropShadow" (false), "CenterCaption" (false).

#include <array>

#include "controls/skinned_control.h"
#include "platform/label.h"
#include "platform/property_bag.h"

namespace controls {

class elboton : public SkinnedControl {
  Q_OBJECT

 public:
  explicit elboton(QWidget* parent = nullptr);

  platform::Status obtener_imagen_fondo(std::int32_t origen, std::int32_t X, std::int32_t Y, std::int16_t cantidad);

  bool Enabled() const { return ControlSurface::Enabled(); }
  void SetEnabled(bool new_enabled);
  bool DropShadow() const { return shadow1_->Visible(); }
  void SetDropShadow(bool value);
  const platform::FontValue& Font() const { return label_->Font(); }
  void SetFont(const platform::FontValue& value);
  QString FontName() const { return label_->Font().name; }
  void SetFontName(const QString& value);
  float FontSize() const { return label_->Font().size; }
  void SetFontSize(float value);
  bool FontItalic() const { return label_->Font().italic; }
  void SetFontItalic(bool value);
  bool FontUnderline() const { return label_->Font().underline; }
  void SetFontUnderline(bool value);
  platform::OleColor Color3DLight() const { return line_a_[0]->BorderColor(); }
  void SetColor3DLight(platform::OleColor value);
  platform::OleColor Color3DDark() const { return line_b_[0]->BorderColor(); }
  void SetColor3DDark(platform::OleColor value);
  platform::OleColor ForeColor() const { return label_->ForeColor(); }
  void SetForeColor(platform::OleColor value);
  platform::OleColor BackColor() const { return ControlSurface::BackColor(); }
  void SetBackColor(platform::OleColor value);
  QString Caption() const { return label_->Caption(); }
  void SetCaption(const QString& value);
  bool CenterCaption() const { return m_CenterCaption != 0; }
  void SetCenterCaption(bool value);

  platform::Status ReadProperties(const platform::PropertyBag& bag);
  void WriteProperties(platform::PropertyBag& bag) const;

  // The parts: the caption and its shadow; lineA(0) top, lineA(1) left,
  // lineB(0) right, lineB(1) bottom.
  const platform::Label& label() const { return *label_; }
  const platform::Label& shadow1() const { return *shadow1_; }
  const platform::SurfaceLine& lineA(int index) const { return *line_a_.at(static_cast<std::size_t>(index)); }
  const platform::SurfaceLine& lineB(int index) const { return *line_b_.at(static_cast<std::size_t>(index)); }

 signals:
  void Click();
  void MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y);
  void MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y);
  void MouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y);

 protected:
  void UserControl_Resize() override;
  void UserControl_Click() override { emit Click(); }
  void UserControl_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y) override {
    label_MouseDown(Button, Shift, X, Y);
  }
  void UserControl_MouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y) override {
    label_MouseUp(Button, Shift, X, Y);
  }
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  void label_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y);
  void label_MouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y);
  void place_caption();
  void SetLabelFonts(const platform::FontValue& font);

  platform::Label* shadow1_ = nullptr;
  platform::Label* label_ = nullptr;
  std::array<platform::SurfaceLine*, 2> line_a_{};
  std::array<platform::SurfaceLine*, 2> line_b_{};
  platform::OleColor m_Color3DLight = 0x95AAA0;
  platform::OleColor m_Color3DDark = platform::kSysWindowText;
  std::int16_t m_CenterCaption = 0;  // true is -1; any non-zero value counts as true
};

}  // namespace controls
