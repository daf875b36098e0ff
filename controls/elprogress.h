#pragma once
// elprogress: the skinned progress bar. A flat surface in BackColor inside a
// sunken one-pixel 3D border, on which Value out of Max is shown as a row of
// blocks in ForeColor (see progress_blocks.h). Every set of ForeColor,
// BackColor, Min, Max or Value redraws the whole bar at once (into the
// surface's persistent image; the screen shows it when pending events next
// run). The height is always 360 twips and the width at least 360 twips.
//
// Value is kept between Min and Max by the setters; stored settings are
// taken as they stand. Min is stored as given. A Max of 0 or below shows no
// blocks. The block count is formed in 64 bits, so no Value overflows it.
//
// Border lines Line1: (0) top and (3) left in Color3DDark, (2) right and
// (1) bottom in Color3DLight; the left and right lines lie over the top and
// bottom ones, so each corner pixel shows its vertical line's colour.
//
// Stored settings, in order: "ForeColor" (0x50B5C4), "BackColor"
// (0x37463E), "Enabled" (true), "Min" (0), "Max" (10), "Value" (0),
// "Color3DLight" (0x95AAA0), "Color3DDark" (0x80000008).

#include <array>
#include <cstdint>

#include "controls/skinned_control.h"
#include "platform/property_bag.h"

namespace controls {

class elprogress : public SkinnedControl {
  Q_OBJECT

 public:
  explicit elprogress(QWidget* parent = nullptr);

  // The backdrop blend; the bar keeps the four arguments and repeats the
  // blend under the blocks at every later redraw.
  platform::Status obtener_imagen_fondo(std::int32_t origen, std::int32_t X, std::int32_t Y, std::int16_t cantidad);

  platform::OleColor ForeColor() const { return ControlSurface::ForeColor(); }
  void SetForeColor(platform::OleColor New_Color);
  platform::OleColor BackColor() const { return ControlSurface::BackColor(); }
  void SetBackColor(platform::OleColor New_Color);
  platform::OleColor Color3DLight() const { return line1_[1]->BorderColor(); }
  void SetColor3DLight(platform::OleColor New_Color);
  platform::OleColor Color3DDark() const { return line1_[0]->BorderColor(); }
  void SetColor3DDark(platform::OleColor New_Color);
  bool Enabled() const { return ControlSurface::Enabled(); }
  void SetEnabled(bool new_enabled);
  std::int32_t Min() const { return m_Min; }
  std::int32_t Max() const { return m_Max; }
  std::int32_t Value() const { return m_Value; }
  void SetMin(std::int32_t New_Color);
  void SetMax(std::int32_t New_Color);
  void SetValue(std::int32_t New_Color);

  platform::Status ReadProperties(const platform::PropertyBag& bag);
  void WriteProperties(platform::PropertyBag& bag) const;

  // The border lines: Line1(0) top, (1) bottom, (2) right, (3) left.
  const platform::SurfaceLine& Line1(int index) const { return *line1_.at(static_cast<std::size_t>(index)); }

  // The block drawing alone: draws the blocks for `value` of `max` on the
  // surface rectangle `surface` (origin at its top-left), in `color`.
  // Returns the number of blocks drawn.
  static int DrawBlocks(QPainter& painter, const QRect& surface, std::int32_t value, std::int32_t max,
                        const QColor& color);

 signals:
  void Click();
  void DblClick();
  void MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y);
  void MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y);
  void MouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y);

 protected:
  void UserControl_Resize() override;
  void UserControl_Click() override { emit Click(); }
  void UserControl_DblClick() override { emit DblClick(); }
  void UserControl_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y) override {
    emit MouseDown(Button, Shift, X, Y);
  }
  void UserControl_MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y) override {
    emit MouseMove(Button, Shift, X, Y);
  }
  void UserControl_MouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y) override {
    emit MouseUp(Button, Shift, X, Y);
  }

 private:
  void UserControl_Initialize();
  void draw_progress();
  static void fill_block(QPainter& painter, std::int32_t X, std::int32_t Y, std::int32_t W, std::int32_t H,
                         const QColor& color);

  std::array<platform::SurfaceLine*, 4> line1_{};
  std::int32_t m_Min = 0;
  std::int32_t m_Max = 10;
  std::int32_t m_Value = 0;
  std::int32_t m_origen = 0;
  std::int16_t m_cantidad = 0;
  std::int32_t m_X = 0;
  std::int32_t m_Y = 0;
};

}  // namespace controls
