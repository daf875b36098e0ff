#pragma once
// elframe: a flat panel in BackColor with a one-pixel 3D border, which holds
// other controls.
//
// Border: LineA (top, left) in Color3DDark and LineB (right, bottom) in
// Color3DLight, so the frame looks sunken when Color3DDark is the darker
// colour and raised when it is the lighter one. After a resize to W x H
// pixels (W, H = outer twips / twips per pixel, not rounded): top (0,0)-(W,0),
// left (0,0)-(0,H-1), right (W-1,0)-(W-1,H-1), bottom (0,H-1)-(W,H-1).
//
// Contained controls: a host places them as children of ContainerWidget(),
// in twips (convert with platform::TwipsPerPixelX/Y, or give a
// platform::ControlSurface / skinned control its twips directly); they lie
// above the surface and the border, move with the frame and are clipped to
// it.
//
// Stored settings, in order: "BackColor" (0x44584C), "Enabled" (true),
// "Color3DLight" (0x95AAA0), "Color3DDark" (0x80000008).

#include <array>

#include "controls/skinned_control.h"
#include "platform/property_bag.h"

namespace controls {

class elframe : public SkinnedControl {
  Q_OBJECT

 public:
  explicit elframe(QWidget* parent = nullptr);

  QWidget* ContainerWidget() { return this; }

  platform::Status obtener_imagen_fondo(std::int32_t origen, std::int32_t X, std::int32_t Y, std::int16_t cantidad);

  bool Enabled() const { return ControlSurface::Enabled(); }
  void SetEnabled(bool new_enabled);
  platform::OleColor BackColor() const { return ControlSurface::BackColor(); }
  void SetBackColor(platform::OleColor New_Color);
  platform::OleColor Color3DLight() const { return line_b_[0]->BorderColor(); }
  void SetColor3DLight(platform::OleColor New_Color);
  platform::OleColor Color3DDark() const { return line_a_[0]->BorderColor(); }
  void SetColor3DDark(platform::OleColor New_Color);

  platform::Status ReadProperties(const platform::PropertyBag& bag);
  void WriteProperties(platform::PropertyBag& bag) const;

  // The border lines: LineA(0) top, LineA(1) left, LineB(0) right, LineB(1) bottom.
  const platform::SurfaceLine& LineA(int index) const { return *line_a_.at(static_cast<std::size_t>(index)); }
  const platform::SurfaceLine& LineB(int index) const { return *line_b_.at(static_cast<std::size_t>(index)); }

 signals:
  void Click();
  void MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y);
  void MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y);
  void MouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y);
  void DblClick();

 protected:
  void UserControl_Resize() override;
  void UserControl_Click() override { emit Click(); }
  void UserControl_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y) override {
    emit MouseDown(Button, Shift, X, Y);
  }
  void UserControl_MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y) override {
    emit MouseMove(Button, Shift, X, Y);
  }
  void UserControl_MouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y) override {
    emit MouseUp(Button, Shift, X, Y);
  }
  void UserControl_DblClick() override { emit DblClick(); }

 private:
  std::array<platform::SurfaceLine*, 2> line_a_{};
  std::array<platform::SurfaceLine*, 2> line_b_{};
};

}  // namespace controls
