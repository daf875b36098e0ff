/*
 * A skinned push button made of two auto-sized labels and four border lines. The caption label
 * lies over a black shadow label set one pixel right and down; the top and left lines take the
 * light colour, the bottom and right lines the dark. Setters that can change the caption's size
 * call place_caption, which places both labels across (fixed or centred) and down, then report the
 * change by name. Mouse events reach the button through the caption label. Its left-button down
 * and up swap the border colours, so the button looks sunken and then raised. WriteProperties and
 * ReadProperties save and restore the settings under the same names and defaults.
 */
#include "controls/elboton.h"

#include "controls/caption_placement.h"
#include "platform/mouse_args.h"
#include "platform/property_convert.h"
#include "platform/screen.h"

namespace controls {
namespace {

constexpr platform::OleColor kDefaultForeColor = 0xFFFFFF;
constexpr platform::OleColor kDefaultBackColor = 0x44584C;
constexpr platform::OleColor kDefaultColor3DLight = 0x95AAA0;
// The dark border's default is a platform system colour rather than a literal value.
constexpr platform::OleColor kDefaultColor3DDark = platform::kSysWindowText;
const char kDefaultCaption[] = "Boton";

// UserControl_Resize forces this height and widens the button to at least kMinWidthTwips; at 15
// twips per pixel that is 24 pixels high and about 33 wide.
constexpr float kHeightTwips = 360.0f;    // the button's height, always
constexpr float kMinWidthTwips = 500.0f;  // its smallest width

// Design values: 80 x 24 pixels at 15 twips per pixel.
constexpr float kDesignWidthTwips = 1200.0f;
constexpr float kDesignHeightTwips = 360.0f;
constexpr platform::OleColor kShadowColor = 0x000000;

}  // namespace

elboton::elboton(QWidget* parent) : SkinnedControl(parent) {
  SetDesignSize(kDesignWidthTwips, kDesignHeightTwips);
  ControlSurface::SetBackColor(kDefaultBackColor);
  ControlSurface::SetFont(DesignTextFont());
  setFocusPolicy(Qt::StrongFocus);  // takes the focus by click and by Tab, as a button does

  shadow1_ = new platform::Label(this);  // created first: it lies beneath the caption
  shadow1_->SetAutoSize(true);
  shadow1_->SetFont(ControlSurface::Font());
  shadow1_->SetForeColor(kShadowColor);
  shadow1_->SetCaption(QString::fromLatin1(kDefaultCaption));
  // The shadow sits one pixel right of and below the caption's (6, 3). It stays hidden and
  // disabled until DropShadow turns it on.
  shadow1_->Move(7, 4, 32, 16);
  shadow1_->SetVisible(false);
  shadow1_->SetEnabled(false);

  label_ = new platform::Label(this);
  label_->SetAutoSize(true);
  label_->SetFont(ControlSurface::Font());
  label_->SetForeColor(kDefaultForeColor);
  label_->SetCaption(QString::fromLatin1(kDefaultCaption));
  label_->Move(6, 3, 32, 16);

  // The vertical lines lie over the horizontal ones: the top-right corner
  // pixel shows the right line's colour.
  line_a_[0] = AddLine(kDefaultColor3DLight, 0, 0, 80, 0);   // top
  // The bottom line stops one pixel short at each end. The right line stands at x 79, the last
  // pixel of the 80-pixel design width. UserControl_Resize relies on this order: line_a_[0] is the
  // top, line_b_[1] the bottom and line_b_[0] the right.
  line_b_[1] = AddLine(kDefaultColor3DDark, 1, 23, 78, 23);  // bottom
  line_a_[1] = AddLine(kDefaultColor3DLight, 0, 0, 0, 23);   // left
  line_b_[0] = AddLine(kDefaultColor3DDark, 79, 0, 79, 23);  // right

  // The caption label covers the button, so its events are passed on as the button's own. Down and
  // up go through handlers that redraw the border first.
  connect(label_, &platform::Label::Click, this, [this] { emit Click(); });
  connect(label_, &platform::Label::MouseDown, this, &elboton::label_MouseDown);
  connect(label_, &platform::Label::MouseMove, this, &elboton::MouseMove);
  connect(label_, &platform::Label::MouseUp, this, &elboton::label_MouseUp);

  // Initialisation.
  m_Color3DLight = kDefaultColor3DLight;
  // The mouse handlers paint with these copies, not with the lines' colours, so the colour setters
  // and ReadProperties keep them in step with the lines.
  m_Color3DDark = kDefaultColor3DDark;
  // 0 means off and -1 means on; the code only tests for zero or not zero.
  m_CenterCaption = 0;
}

platform::Status elboton::obtener_imagen_fondo(std::int32_t origen, std::int32_t X, std::int32_t Y,
                                               std::int16_t cantidad) {
  return BlendBackdrop(origen, X, Y, cantidad, /*inset=*/true);
}

void elboton::SetEnabled(bool new_enabled) {
  ControlSurface::SetEnabled(new_enabled);
  ReportChange("Enabled");
}

void elboton::SetDropShadow(bool value) {
  // Visibility and enabled state always change together. WriteProperties saves only the
  // visibility, and ReadProperties sets both from the same DropShadow entry.
  shadow1_->SetVisible(value);
  shadow1_->SetEnabled(value);
  ReportChange("DropShadow");
}

void elboton::SetLabelFonts(const platform::FontValue& font) {
  // Auto-sized labels change size with their font, so the caption is placed again afterwards. No
  // change is reported here; SetFont does that.
  label_->SetFont(font);
  shadow1_->SetFont(font);
  place_caption();
}

void elboton::SetFont(const platform::FontValue& value) {
  SetLabelFonts(value);
  ReportChange("Font");
}

void elboton::SetFontName(const QString& value) {
  // Each label's own font is copied and edited, so a setting that differs between the labels is
  // kept on each. The next three setters follow the same pattern.
  platform::FontValue font = label_->Font();
  font.name = value;
  label_->SetFont(font);
  font = shadow1_->Font();
  font.name = value;
  shadow1_->SetFont(font);
  place_caption();
  ReportChange("FontName");
}

void elboton::SetFontSize(float value) {
  platform::FontValue font = label_->Font();
  font.size = value;
  label_->SetFont(font);
  font = shadow1_->Font();
  font.size = value;
  shadow1_->SetFont(font);
  place_caption();
  ReportChange("FontSize");
}

void elboton::SetFontItalic(bool value) {
  platform::FontValue font = label_->Font();
  font.italic = value;
  label_->SetFont(font);
  font = shadow1_->Font();
  font.italic = value;
  shadow1_->SetFont(font);
  place_caption();
  ReportChange("FontItalic");
}

void elboton::SetFontUnderline(bool value) {
  platform::FontValue font = label_->Font();
  font.underline = value;
  label_->SetFont(font);
  font = shadow1_->Font();
  font.underline = value;
  shadow1_->SetFont(font);
  place_caption();
  ReportChange("FontUnderline");
}

void elboton::SetColor3DLight(platform::OleColor value) {
  // Sets the top and left lines and the copy the mouse handlers use.
  line_a_[0]->SetBorderColor(value);
  line_a_[1]->SetBorderColor(value);
  m_Color3DLight = value;
  ReportChange("Color3DLight");
}

void elboton::SetColor3DDark(platform::OleColor value) {
  line_b_[0]->SetBorderColor(value);
  line_b_[1]->SetBorderColor(value);
  m_Color3DDark = value;
  ReportChange("Color3DDark");
}

void elboton::SetForeColor(platform::OleColor value) {
  // The shadow keeps its own colour, kShadowColor.
  label_->SetForeColor(value);  // the shadow stays black
  ReportChange("ForeColor");
}

void elboton::SetBackColor(platform::OleColor value) {
  ControlSurface::SetBackColor(value);
  ReportChange("BackColor");
}

void elboton::SetCaption(const QString& value) {
  label_->SetCaption(value);
  shadow1_->SetCaption(value);
  place_caption();
  ReportChange("Caption");
}

void elboton::SetCenterCaption(bool value) {
  // place_caption runs at once, so both labels move to the new position before the change is
  // reported.
  m_CenterCaption = value ? -1 : 0;
  place_caption();
  ReportChange("CenterCaption");
}

void elboton::label_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y) {
  if (Button == platform::kLeftButton) {  // sunken while the left button is held
    // The top and left lines take the dark colour and the bottom and right the light, taken from
    // the stored copies.
    line_a_[0]->SetBorderColor(m_Color3DDark);
    line_a_[1]->SetBorderColor(m_Color3DDark);
    line_b_[1]->SetBorderColor(m_Color3DLight);
    line_b_[0]->SetBorderColor(m_Color3DLight);
  }
  // The event is passed on for every button, after any border change.
  emit MouseDown(Button, Shift, X, Y);
}

void elboton::label_MouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y) {
  if (Button == platform::kLeftButton) {  // raised again
    // The colours are restored from the stored copies, not from what the lines held before the
    // press.
    line_b_[0]->SetBorderColor(m_Color3DDark);
    line_b_[1]->SetBorderColor(m_Color3DDark);
    line_a_[1]->SetBorderColor(m_Color3DLight);
    line_a_[0]->SetBorderColor(m_Color3DLight);
  }
  emit MouseUp(Button, Shift, X, Y);
}

void elboton::place_caption() {
  // For example, at 1200 twips wide and 15 twips per pixel, a 40-pixel caption gets left 1200 / 2
  // / 15 - 20 = 20, and its shadow 21.
  if (m_CenterCaption != 0) {
    label_->SetLeft(CenteredCaptionLeft(Width(), platform::TwipsPerPixelX(), label_->Width()));
    shadow1_->SetLeft(CenteredCaptionLeft(Width(), platform::TwipsPerPixelX(), shadow1_->Width()) + kShadowOffset);
  } else {
    label_->SetLeft(kCaptionLeft);
    shadow1_->SetLeft(kCaptionLeft + kShadowOffset);
  }
  ControlSurface::SetFont(label_->Font());  // text is measured in the caption's font
  // The caption is centred down only when it is shorter than the surface; a taller label keeps its
  // top. For example, a surface 24 pixels high and text 15 pixels high give floor(12 - 7.5) = 4.
  if (label_->Height() < ScaleHeight()) {
    const int h = TextHeight(label_->Caption());
    label_->SetTop(CaptionTop(ScaleHeight(), h));
    shadow1_->SetTop(label_->Top() + kShadowOffset);
  }
}

void elboton::UserControl_Resize() {
  // Whatever height the caller set, it is forced back. The lines then follow the width: at 1200
  // twips and 15 per pixel, the top and bottom lines end at x 80 and the right line moves to x 79.
  SetHeight(kHeightTwips);
  if (Width() < kMinWidthTwips) SetWidth(kMinWidthTwips);
  line_a_[0]->SetX2(Width() / platform::TwipsPerPixelX());
  line_b_[1]->SetX2(Width() / platform::TwipsPerPixelX());
  line_b_[0]->SetX1(Width() / platform::TwipsPerPixelX() - 1);
  line_b_[0]->SetX2(Width() / platform::TwipsPerPixelX() - 1);
  place_caption();
}

void elboton::showEvent(QShowEvent* event) {
  SkinnedControl::showEvent(event);
  // Placing the caption again here, on focus and on paint, catches size or font changes that came
  // without a setter.
  place_caption();
}

void elboton::paintEvent(QPaintEvent* event) {
  place_caption();  // moving the labels again to where they stand is no change, so no new paint
  SkinnedControl::paintEvent(event);
}

void elboton::focusInEvent(QFocusEvent* event) {
  SkinnedControl::focusInEvent(event);
  place_caption();
}

void elboton::WriteProperties(platform::PropertyBag& bag) const {
  using platform::ColorVariant;
  const platform::FontValue& ambient = AmbientFont();
  // The font entries are written against the ambient font as the default, and the colours against
  // the constants above.
  const platform::FontValue& font = label_->Font();
  bag.WriteProperty(QStringLiteral("ForeColor"), ColorVariant(label_->ForeColor()), ColorVariant(kDefaultForeColor));
  bag.WriteProperty(QStringLiteral("BackColor"), ColorVariant(BackColor()), ColorVariant(kDefaultBackColor));
  bag.WriteProperty(QStringLiteral("Enabled"), Enabled(), true);
  bag.WriteProperty(QStringLiteral("Caption"), label_->Caption(), QString::fromLatin1(kDefaultCaption));
  // Color3DLight is read from the top line and Color3DDark from the right line, not from the
  // stored copies.
  bag.WriteProperty(QStringLiteral("Color3DLight"), ColorVariant(line_a_[0]->BorderColor()),
                    ColorVariant(kDefaultColor3DLight));
  bag.WriteProperty(QStringLiteral("Color3DDark"), ColorVariant(line_b_[0]->BorderColor()),
                    ColorVariant(kDefaultColor3DDark));
  bag.WriteProperty(QStringLiteral("Font"), platform::FontVariant(font), platform::FontVariant(ambient));
  bag.WriteProperty(QStringLiteral("FontName"), font.name, ambient.name);
  bag.WriteProperty(QStringLiteral("FontSize"), font.size, AmbientFontSize(ambient));
  bag.WriteProperty(QStringLiteral("FontItalic"), font.italic, ambient.italic);
  bag.WriteProperty(QStringLiteral("FontUnderline"), font.underline, ambient.underline);
  bag.WriteProperty(QStringLiteral("DropShadow"), shadow1_->Visible(), false);
  // Only on or off is saved; -1 is not stored as a number.
  bag.WriteProperty(QStringLiteral("CenterCaption"), m_CenterCaption != 0, false);
}

namespace {

// Reads the five font settings, in order, into `label`'s font.
platform::Status ReadLabelFont(const platform::PropertyBag& bag, const platform::FontValue& ambient,
                               platform::Label& label) {
  // Each entry is applied to the label before the next one is read. The font is read back from the
  // label after the Font entry, so the later entries edit what the label actually holds. A failing
  // read returns its status, and the entries read before it stay applied.
  platform::FontValue font;
  if (auto s = platform::ReadFont(bag, QStringLiteral("Font"), ambient, &font); !s) return s;
  label.SetFont(font);
  font = label.Font();
  if (auto s = platform::ReadText(bag, QStringLiteral("FontName"), ambient.name, &font.name); !s) return s;
  label.SetFont(font);
  if (auto s = platform::ReadFloat(bag, QStringLiteral("FontSize"), AmbientFontSize(ambient), &font.size); !s) {
    return s;
  }
  label.SetFont(font);
  if (auto s = platform::ReadBool(bag, QStringLiteral("FontItalic"), ambient.italic, &font.italic); !s) return s;
  label.SetFont(font);
  if (auto s = platform::ReadBool(bag, QStringLiteral("FontUnderline"), ambient.underline, &font.underline); !s) {
    return s;
  }
  label.SetFont(font);
  return platform::Status::Ok();
}

}  // namespace

// Entries are read in a fixed order and reading stops at the first failure. Settings read before
// it stay applied; the rest stay as they were. Nothing here calls place_caption; the labels move
// on the next show, focus or paint.
platform::Status elboton::ReadProperties(const platform::PropertyBag& bag) {
  bool flag = false;
  platform::OleColor color = 0;
  QString text;
  if (auto s = platform::ReadBool(bag, QStringLiteral("CenterCaption"), false, &flag); !s) return s;
  m_CenterCaption = flag ? -1 : 0;
  if (auto s = platform::ReadColor(bag, QStringLiteral("ForeColor"), kDefaultForeColor, &color); !s) return s;
  label_->SetForeColor(color);
  if (auto s = platform::ReadColor(bag, QStringLiteral("BackColor"), kDefaultBackColor, &color); !s) return s;
  ControlSurface::SetBackColor(color);
  if (auto s = platform::ReadBool(bag, QStringLiteral("Enabled"), true, &flag); !s) return s;
  ControlSurface::SetEnabled(flag);
  // The caption entry is read once for each label, so both labels get the same text.
  for (platform::Label* target : {label_, shadow1_}) {
    if (auto s = platform::ReadText(bag, QStringLiteral("Caption"), QString::fromLatin1(kDefaultCaption), &text); !s) {
      return s;
    }
    target->SetCaption(text);
  }
  // Each light line and each dark line reads its entry again. The stored copies below read the
  // same two entries once more, so the lines and the copies match.
  for (platform::SurfaceLine* line : line_a_) {
    if (auto s = platform::ReadColor(bag, QStringLiteral("Color3DLight"), kDefaultColor3DLight, &color); !s) return s;
    line->SetBorderColor(color);
  }
  for (platform::SurfaceLine* line : line_b_) {
    if (auto s = platform::ReadColor(bag, QStringLiteral("Color3DDark"), kDefaultColor3DDark, &color); !s) return s;
    line->SetBorderColor(color);
  }
  if (auto s = platform::ReadColor(bag, QStringLiteral("Color3DLight"), kDefaultColor3DLight, &m_Color3DLight); !s) {
    return s;
  }
  if (auto s = platform::ReadColor(bag, QStringLiteral("Color3DDark"), kDefaultColor3DDark, &m_Color3DDark); !s) {
    return s;
  }
  for (platform::Label* target : {label_, shadow1_}) {
    // Both labels take their fonts from the same entries and the same ambient font.
    if (auto s = ReadLabelFont(bag, AmbientFont(), *target); !s) return s;
  }
  // DropShadow is read twice, once for the shadow's visibility and once for its enabled state,
  // matching SetDropShadow.
  if (auto s = platform::ReadBool(bag, QStringLiteral("DropShadow"), false, &flag); !s) return s;
  shadow1_->SetVisible(flag);
  if (auto s = platform::ReadBool(bag, QStringLiteral("DropShadow"), false, &flag); !s) return s;
  shadow1_->SetEnabled(flag);
  return platform::Status::Ok();
}

}  // namespace controls
