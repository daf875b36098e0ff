#pragma once
// elcombo: the skinned drop-down list. The platform's pick-only list
// (Combo1) is shown through a borderless clip box (Picture2) that hides the
// list's own border; an arrow box (Picture1) with the Marlett down-arrow
// glyph (Label2) covers the list's own button. Both take no input: a press
// on the arrow reaches the list beneath. The control has the sunken
// one-pixel 3D border (lineA dark on the top and left, lineB light on the
// right and bottom), a height of 300 twips and a width of at least 1425
// twips.
//
// Click is raised whenever an entry is selected: by the user, and by
// SetListIndex, whose caller's Click handlers run before it returns. Clear,
// AddItem and RemoveItem raise nothing.
//
// Stored settings, written in this order: "BackColor" (0x37463E),
// "ForeColor" (0xD3DED8), "Enabled" (true), "List" (""), "Color3DLight"
// (0x95AAA0), "Color3DDark" (0x80000008), "SymbolColor" (0x95AAA0),
// "SymbolOverColor" (0x95AAA0), "Font", "FontName", "FontSize", "FontItalic",
// "FontUnderline" (the host's font). Entries are not stored. Loading goes
// straight to the parts: it runs no setter and reports nothing.

#include <array>
#include <cstdint>

#include "controls/skinned_control.h"
#include "platform/label.h"
#include "platform/pick_list.h"
#include "platform/property_bag.h"

namespace controls {

class elcombo : public SkinnedControl {
  Q_OBJECT

 public:
  explicit elcombo(QWidget* parent = nullptr);

  QWidget* ContainerWidget() { return this; }

  platform::Status obtener_imagen_fondo(std::int32_t origen, std::int32_t X, std::int32_t Y, std::int16_t cantidad);
  void set_over_state();
  void set_normal_state();

  bool DropShadow() const { return false; }  // not kept
  void SetDropShadow(bool value);
  const platform::FontValue& Font() const { return Combo1_->Font(); }
  void SetFont(const platform::FontValue& value);
  QString FontName() const { return Combo1_->Font().name; }
  void SetFontName(const QString& value);
  float FontSize() const { return Combo1_->Font().size; }
  void SetFontSize(float value);
  bool FontItalic() const { return Combo1_->Font().italic; }
  void SetFontItalic(bool value);
  bool FontUnderline() const { return Combo1_->Font().underline; }
  void SetFontUnderline(bool value);

  void Clear();
  void AddItem(const QString& item);
  void RemoveItem(std::int16_t donde);
  void SetListIndex(std::int16_t donde);
  std::int16_t GetListIndex() const;
  std::int16_t ListCount() const;
  // Outside the list: SetList changes nothing, GetList gives "".
  void SetList(std::int16_t donde, const QString& item);
  QString GetList(std::int16_t donde) const;

  bool Enabled() const { return ControlSurface::Enabled(); }
  void SetEnabled(bool value);
  platform::OleColor BackColor() const { return ControlSurface::BackColor(); }
  void SetBackColor(platform::OleColor value);
  platform::OleColor ForeColor() const { return Combo1_->ForeColor(); }
  void SetForeColor(platform::OleColor value);
  platform::OleColor Color3DLight() const { return line_b_[0]->BorderColor(); }
  void SetColor3DLight(platform::OleColor value);
  platform::OleColor Color3DDark() const { return line_a_[0]->BorderColor(); }
  void SetColor3DDark(platform::OleColor value);
  platform::OleColor ListBackColor() const { return 0; }  // not kept
  void SetListBackColor(platform::OleColor value);
  platform::OleColor ListForeColor() const { return 0; }  // not kept
  void SetListForeColor(platform::OleColor value);
  platform::OleColor SymbolColor() const { return m_SymbolColor; }
  void SetSymbolColor(platform::OleColor value);
  platform::OleColor SymbolOverColor() const { return m_SymbolOverColor; }
  void SetSymbolOverColor(platform::OleColor value);

  platform::Status ReadProperties(const platform::PropertyBag& bag);
  void WriteProperties(platform::PropertyBag& bag) const;

  // The parts. Places and sizes of Picture2, Picture1 and Combo1 are pixels
  // of their parents.
  const platform::ControlSurface& Picture2() const { return *Picture2_; }
  const platform::ControlSurface& Picture1() const { return *Picture1_; }
  const platform::Label& Label2() const { return *Label2_; }
  platform::PickList& Combo1() { return *Combo1_; }
  const platform::PickList& Combo1() const { return *Combo1_; }
  float Combo1Left() const { return combo_left_; }
  float Combo1Top() const { return combo_top_; }
  float Combo1Width() const { return combo_width_; }
  const platform::SurfaceLine& lineA(int index) const { return *line_a_.at(static_cast<std::size_t>(index)); }
  const platform::SurfaceLine& lineB(int index) const { return *line_b_.at(static_cast<std::size_t>(index)); }
  const QString& List() const { return m_List; }

 signals:
  void Click();

 protected:
  void UserControl_Resize() override;

 private:
  void Combo1_Click() { emit Click(); }
  void fit_combo_width();
  void SetComboFont(const platform::FontValue& font);  // the list's height follows its font
  void PlaceCombo1();

  platform::ControlSurface* Picture2_ = nullptr;
  platform::PickList* Combo1_ = nullptr;
  platform::ControlSurface* Picture1_ = nullptr;
  platform::Label* Label2_ = nullptr;
  std::array<platform::SurfaceLine*, 2> line_a_{};
  std::array<platform::SurfaceLine*, 2> line_b_{};
  float combo_left_ = 0.0f;
  float combo_top_ = 0.0f;
  float combo_width_ = 0.0f;

  QString m_List;
  platform::OleColor m_SymbolColor = 0x95AAA0;
  platform::OleColor m_SymbolOverColor = 0x95AAA0;
};

}  // namespace controls
