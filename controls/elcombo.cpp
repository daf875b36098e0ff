/*
 * Builds the skinned drop-down list from a clip box holding the platform pick list, an arrow box
 * with a glyph label over the list's own button, and four border lines on the control's surface.
 * Most setters change one part and then call ReportChange with the property's name. The font
 * setters route through SetComboFont, which re-places the list so its height follows the text
 * height, and then through fit_combo_width. UserControl_Resize fixes the height, keeps the minimum
 * width and stretches the clip box, arrow box and lines to the new width. ReadProperties and
 * WriteProperties use the same names and defaults.
 */
#include "controls/elcombo.h"

#include "controls/combo_layout.h"
#include "platform/fonts.h"
#include "platform/pixel_grid.h"
#include "platform/property_convert.h"
#include "platform/screen.h"

namespace controls {
namespace {

// Defaults handed to the property bag on both read and write. The list's design fore colour set in
// the constructor is kDesignListForeColor, not kDefaultForeColor, so a new control's ForeColor is
// not the stored default.
constexpr platform::OleColor kDefaultBackColor = 0x37463E;
constexpr platform::OleColor kDefaultForeColor = 0xD3DED8;
constexpr platform::OleColor kDefaultColor3DLight = 0x95AAA0;
constexpr platform::OleColor kDefaultColor3DDark = platform::kSysWindowText;
constexpr platform::OleColor kDefaultSymbolColor = 0x95AAA0;

// Design values (twips; pixels follow from the screen's twips per pixel).
constexpr float kDesignWidthTwips = 1440.0f;
constexpr float kDesignHeightTwips = 285.0f;
constexpr platform::OleColor kDesignBackColor = 0x37463E;
constexpr platform::OleColor kListBackColor = 0x37463E;   // the inner list's and arrow box's fixed back colour
constexpr platform::OleColor kDesignListForeColor = 0xFFFFFF;
// The constructor draws the top and left lines in kDesignDark and the bottom and right in
// kDesignLight; the Color3D defaults above apply only when properties are read.
constexpr platform::OleColor kDesignDark = 0x222E28;
constexpr platform::OleColor kDesignLight = 0x809188;
constexpr std::int16_t kSymbolCharset = 2;

// Builds a fresh font value on each call; fields not set here keep FontValue's own defaults.
platform::FontValue GlyphFont() {
  platform::FontValue font;
  font.name = QStringLiteral("Marlett");
  font.size = 9.75f;
  font.weight = 500;
  font.charset = kSymbolCharset;
  return font;
}

// Converts twips to pixels by dividing by the screen's current twips per pixel, without rounding;
// at 15 twips per pixel, PxX(1410) is 94 and PxY(-15) is -1.
float PxX(float twips) { return twips / platform::TwipsPerPixelX(); }
float PxY(float twips) { return twips / platform::TwipsPerPixelY(); }

}  // namespace

elcombo::elcombo(QWidget* parent) : SkinnedControl(parent) {
  SetDesignSize(kDesignWidthTwips, kDesignHeightTwips);
  ControlSurface::SetBackColor(kDesignBackColor);
  ControlSurface::SetFont(DesignTextFont());

  Picture2_ = new platform::ControlSurface(this, Unit::Pixels);
  Picture2_->SetBackColor(platform::kSysWindow);
  Picture2_->SetForeColor(platform::kSysWindowText);
  // At 15 twips per pixel the clip box sits at (1,1) and is 94 x 17 pixels.
  Picture2_->Move(PxX(15), PxY(15), PxX(1410), PxY(255));

  Combo1_ = new platform::PickList(Picture2_);
  Combo1_->SetBackColor(kListBackColor);
  Combo1_->SetForeColor(kDesignListForeColor);
  // The list starts one pixel left of and above the clip box's origin at 15 twips per pixel, so
  // its top and left edge fall outside Picture2. These values take effect only when PlaceCombo1
  // runs.
  combo_left_ = PxX(-15);
  combo_top_ = PxY(-15);
  combo_width_ = PxX(795);
  // SetComboFont calls PlaceCombo1, which is what first applies combo_left_, combo_top_ and
  // combo_width_ to the list.
  SetComboFont(DesignTextFont());

  Picture1_ = new platform::ControlSurface(Picture2_, Unit::Pixels);  // above the list
  Picture1_->SetBackColor(kListBackColor);
  // At 15 twips per pixel the arrow box is at (70,-1) and is 20 x 18 pixels; it is created after
  // the list, inside the same clip box.
  Picture1_->Move(PxX(1050), PxY(-15), PxX(300), PxY(270));
  Picture1_->SetEnabled(false);

  Label2_ = new platform::Label(Picture1_);
  Label2_->SetFont(GlyphFont());
  Label2_->SetCaption(QStringLiteral("6"));  // the down arrow of Marlett
  Label2_->SetForeColor(kDefaultSymbolColor);
  Label2_->SetAlignment(platform::Label::Alignment::Center);
  Label2_->Move(PxX(15), PxY(30), PxX(270), PxY(225));
  Label2_->SetEnabled(false);

  // The vertical lines lie over the horizontal ones: the bottom-left corner
  // pixel shows the left line's colour.
  line_a_[0] = AddLine(kDesignDark, 0, 0, PxX(1425), 0);                    // top
  // PxY(290) is about 19.33 pixels at 15 twips per pixel; line ends are not rounded.
  line_b_[1] = AddLine(kDesignLight, 0, PxY(290), PxX(1425), PxY(290));     // bottom
  line_a_[1] = AddLine(kDesignDark, 0, 0, 0, PxY(300));                     // left
  line_b_[0] = AddLine(kDesignLight, PxX(1410), PxY(15), PxX(1410), PxY(300));  // right

  // The lambda forwards the list's Click to this control's Click through Combo1_Click.
  connect(Combo1_, &platform::PickList::Click, this, [this] { Combo1_Click(); });

  // Initialisation.
  m_SymbolColor = kDefaultSymbolColor;
  // These match the member initialisers; set_normal_state and set_over_state compare the glyph's
  // colour against them.
  m_SymbolOverColor = kDefaultSymbolColor;
}

platform::Status elcombo::obtener_imagen_fondo(std::int32_t origen, std::int32_t X, std::int32_t Y,
                                               std::int16_t cantidad) {
  // Passes inset false, where elframe and elprogress pass true; the status is returned unchanged.
  return BlendBackdrop(origen, X, Y, cantidad, /*inset=*/false);
}

// The glyph's colour is set only when it differs, so repeated calls make no label update.
void elcombo::set_over_state() {
  if (Label2_->ForeColor() != m_SymbolOverColor) Label2_->SetForeColor(m_SymbolOverColor);
}

void elcombo::set_normal_state() {
  if (Label2_->ForeColor() != m_SymbolColor) Label2_->SetForeColor(m_SymbolColor);
}

// The value is dropped and only the change is reported; DropShadow() stays false.
void elcombo::SetDropShadow(bool) { ReportChange("DropShadow"); }

// Re-placing after the font change lets InnerListHeight size the list from the new text height;
// position and width stay as last stored.
void elcombo::SetComboFont(const platform::FontValue& font) {
  Combo1_->SetFont(font);
  PlaceCombo1();
}

void elcombo::SetFont(const platform::FontValue& value) {
  SetComboFont(value);
  fit_combo_width();
  ReportChange("Font");
}

// Starts from the list's current font so the other fields are kept; the size, italic and underline
// setters below follow the same pattern, refitting the width to the current ScaleWidth before
// reporting.
void elcombo::SetFontName(const QString& value) {
  platform::FontValue font = Combo1_->Font();
  font.name = value;
  SetComboFont(font);
  fit_combo_width();
  ReportChange("FontName");
}

void elcombo::SetFontSize(float value) {
  platform::FontValue font = Combo1_->Font();
  font.size = value;
  SetComboFont(font);
  fit_combo_width();
  ReportChange("FontSize");
}

void elcombo::SetFontItalic(bool value) {
  platform::FontValue font = Combo1_->Font();
  font.italic = value;
  SetComboFont(font);
  fit_combo_width();
  ReportChange("FontItalic");
}

void elcombo::SetFontUnderline(bool value) {
  platform::FontValue font = Combo1_->Font();
  font.underline = value;
  SetComboFont(font);
  fit_combo_width();
  ReportChange("FontUnderline");
}

void elcombo::Clear() { Combo1_->Clear(); }

void elcombo::AddItem(const QString& item) { Combo1_->AddItem(item); }

void elcombo::RemoveItem(std::int16_t donde) {
  // An index outside 0 to ListCount()-1, including any index on an empty list, is ignored without
  // error; with 3 entries, 3 and -1 do nothing.
  if (donde >= 0 && donde < ListCount() && ListCount() > 0) Combo1_->RemoveItem(donde);
}

void elcombo::SetListIndex(std::int16_t donde) {
  // Out-of-range values, -1 among them, are ignored, so this cannot clear the selection.
  if (donde >= 0 && donde < ListCount() && ListCount() > 0) Combo1_->SetListIndex(donde);
}

std::int16_t elcombo::GetListIndex() const { return static_cast<std::int16_t>(Combo1_->ListIndex()); }

std::int16_t elcombo::ListCount() const { return static_cast<std::int16_t>(Combo1_->ListCount()); }

void elcombo::SetList(std::int16_t donde, const QString& item) { Combo1_->SetList(donde, item); }

QString elcombo::GetList(std::int16_t donde) const { return Combo1_->List(donde); }

void elcombo::SetEnabled(bool value) {
  ControlSurface::SetEnabled(value);  // the inner list keeps its look
  ReportChange("Enabled");
}

void elcombo::SetBackColor(platform::OleColor value) {
  ControlSurface::SetBackColor(value);
  ReportChange("BackColor");
}

void elcombo::SetForeColor(platform::OleColor value) {
  // Only the list's fore colour changes; the glyph keeps the symbol colours.
  Combo1_->SetForeColor(value);
  ReportChange("ForeColor");
}

void elcombo::SetColor3DLight(platform::OleColor value) {
  // Color3DLight goes to the right and bottom lines; the getter and WriteProperties read it back
  // from the right line.
  line_b_[0]->SetBorderColor(value);
  line_b_[1]->SetBorderColor(value);
  ReportChange("Color3DLight");
}

void elcombo::SetColor3DDark(platform::OleColor value) {
  line_a_[0]->SetBorderColor(value);
  line_a_[1]->SetBorderColor(value);
  ReportChange("Color3DDark");
}

// Both list colour setters report the change but keep nothing; the list keeps its design colours.
void elcombo::SetListBackColor(platform::OleColor) { ReportChange("ListBackColor"); }

void elcombo::SetListForeColor(platform::OleColor) { ReportChange("ListForeColor"); }

void elcombo::SetSymbolColor(platform::OleColor value) {
  m_SymbolColor = value;
  // The normal colour is applied at once, even while the over colour is showing;
  // SetSymbolOverColor only stores its value, which shows at the next set_over_state.
  Label2_->SetForeColor(m_SymbolColor);
  ReportChange("SymbolColor");
}

void elcombo::SetSymbolOverColor(platform::OleColor value) {
  m_SymbolOverColor = value;
  ReportChange("SymbolOverColor");
}

void elcombo::PlaceCombo1() {
  // Left and top are rounded with ToPixel and the width with ToPixelSize; the height comes from
  // InnerListHeight of the font's text height.
  Combo1_->setGeometry(platform::ToPixel(combo_left_), platform::ToPixel(combo_top_),
                       platform::ToPixelSize(combo_width_), InnerListHeight(platform::TextHeight(Combo1_->Font())));
}

void elcombo::fit_combo_width() {
  // The list's width is derived from the control's inner width, then the list is re-placed.
  combo_width_ = InnerListWidth(ScaleWidth());
  PlaceCombo1();
}

void elcombo::UserControl_Resize() {
  // Replaces the constructor's top with kInnerListTop. The height is fixed before any line is
  // stretched, and the arrow box's left comes from the outer width in twips and the screen's twips
  // per pixel.
  combo_top_ = kInnerListTop;
  PlaceCombo1();
  SetHeight(kComboHeightTwips);
  Picture2_->SetWidth(ClipBoxWidth(ScaleWidth()));
  if (Width() < kComboMinWidthTwips) SetWidth(kComboMinWidthTwips);
  Picture1_->SetLeft(ArrowBoxLeft(Width(), platform::TwipsPerPixelX()));
  line_a_[0]->SetX2(ScaleWidth());
  line_b_[1]->SetX2(ScaleWidth());
  // The right line stands one pixel inside the right edge: with a ScaleWidth of 120 it runs at x
  // 119, while the top and bottom lines end at 120. Only horizontal ends move; every y stays as
  // built.
  line_b_[0]->SetX1(ScaleWidth() - 1);
  line_b_[0]->SetX2(ScaleWidth() - 1);
  fit_combo_width();
}

void elcombo::WriteProperties(platform::PropertyBag& bag) const {
  using platform::ColorVariant;
  const platform::FontValue& ambient = AmbientFont();
  const platform::FontValue& font = Combo1_->Font();
  bag.WriteProperty(QStringLiteral("BackColor"), ColorVariant(BackColor()), ColorVariant(kDefaultBackColor));
  bag.WriteProperty(QStringLiteral("ForeColor"), ColorVariant(Combo1_->ForeColor()), ColorVariant(kDefaultForeColor));
  bag.WriteProperty(QStringLiteral("Enabled"), Enabled(), true);
  // m_List is changed only by ReadProperties, so it is written back as it was read; entries in the
  // list are not part of it.
  bag.WriteProperty(QStringLiteral("List"), m_List, QString());
  bag.WriteProperty(QStringLiteral("Color3DLight"), ColorVariant(line_b_[0]->BorderColor()),
                    ColorVariant(kDefaultColor3DLight));
  bag.WriteProperty(QStringLiteral("Color3DDark"), ColorVariant(line_a_[0]->BorderColor()),
                    ColorVariant(kDefaultColor3DDark));
  bag.WriteProperty(QStringLiteral("SymbolColor"), ColorVariant(m_SymbolColor), ColorVariant(kDefaultSymbolColor));
  bag.WriteProperty(QStringLiteral("SymbolOverColor"), ColorVariant(m_SymbolOverColor),
                    ColorVariant(kDefaultSymbolColor));
  // The font defaults are the host's ambient font; FontSize's default comes from AmbientFontSize,
  // not from the ambient font's size field.
  bag.WriteProperty(QStringLiteral("Font"), platform::FontVariant(font), platform::FontVariant(ambient));
  bag.WriteProperty(QStringLiteral("FontName"), font.name, ambient.name);
  bag.WriteProperty(QStringLiteral("FontSize"), font.size, AmbientFontSize(ambient));
  bag.WriteProperty(QStringLiteral("FontItalic"), font.italic, ambient.italic);
  bag.WriteProperty(QStringLiteral("FontUnderline"), font.underline, ambient.underline);
}

platform::Status elcombo::ReadProperties(const platform::PropertyBag& bag) {
  const platform::FontValue& ambient = AmbientFont();
  platform::OleColor color = 0;
  bool flag = false;
  // Each read returns at the first failing status, leaving the properties read before it applied
  // and the rest unchanged.
  if (auto s = platform::ReadColor(bag, QStringLiteral("ForeColor"), kDefaultForeColor, &color); !s) return s;
  Combo1_->SetForeColor(color);
  if (auto s = platform::ReadColor(bag, QStringLiteral("BackColor"), kDefaultBackColor, &color); !s) return s;
  ControlSurface::SetBackColor(color);
  if (auto s = platform::ReadBool(bag, QStringLiteral("Enabled"), true, &flag); !s) return s;
  ControlSurface::SetEnabled(flag);
  if (auto s = platform::ReadText(bag, QStringLiteral("List"), QString(), &m_List); !s) return s;
  for (platform::SurfaceLine* line : line_b_) {
    // The same entry is read once per line, so both lines get the same colour.
    if (auto s = platform::ReadColor(bag, QStringLiteral("Color3DLight"), kDefaultColor3DLight, &color); !s) return s;
    line->SetBorderColor(color);
  }
  for (platform::SurfaceLine* line : line_a_) {
    if (auto s = platform::ReadColor(bag, QStringLiteral("Color3DDark"), kDefaultColor3DDark, &color); !s) return s;
    line->SetBorderColor(color);
  }
  if (auto s = platform::ReadColor(bag, QStringLiteral("SymbolColor"), kDefaultSymbolColor, &color); !s) return s;
  Label2_->SetForeColor(color);
  // SymbolColor is read a second time into m_SymbolColor, so the glyph and the member hold the
  // same value.
  if (auto s = platform::ReadColor(bag, QStringLiteral("SymbolColor"), kDefaultSymbolColor, &m_SymbolColor); !s) {
    return s;
  }
  if (auto s = platform::ReadColor(bag, QStringLiteral("SymbolOverColor"), kDefaultSymbolColor, &m_SymbolOverColor);
      !s) {
    return s;
  }
  platform::FontValue font;
  // The whole font is set first; each later entry overrides one field, and SetComboFont runs after
  // each so the list's height tracks every step. fit_combo_width is not called, so the width stays
  // as last fitted.
  if (auto s = platform::ReadFont(bag, QStringLiteral("Font"), ambient, &font); !s) return s;
  SetComboFont(font);
  // Later fields start from the font the list actually holds after the first SetComboFont.
  font = Combo1_->Font();
  if (auto s = platform::ReadText(bag, QStringLiteral("FontName"), ambient.name, &font.name); !s) return s;
  SetComboFont(font);
  if (auto s = platform::ReadFloat(bag, QStringLiteral("FontSize"), AmbientFontSize(ambient), &font.size); !s) {
    return s;
  }
  SetComboFont(font);
  if (auto s = platform::ReadBool(bag, QStringLiteral("FontItalic"), ambient.italic, &font.italic); !s) return s;
  SetComboFont(font);
  if (auto s = platform::ReadBool(bag, QStringLiteral("FontUnderline"), ambient.underline, &font.underline); !s) {
    return s;
  }
  SetComboFont(font);
  return platform::Status::Ok();
}

}  // namespace controls
