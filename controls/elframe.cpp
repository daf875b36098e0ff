/*
 * Builds the skinned frame from a surface in BackColor and four border lines, and keeps the lines
 * on the frame's edges after each resize. Each setter changes the surface or a pair of lines and
 * reports the property by name. ReadProperties applies stored values straight to the surface and
 * lines without reporting, in the order WriteProperties writes them.
 */
#include "controls/elframe.h"

#include "platform/property_convert.h"
#include "platform/screen.h"

namespace controls {
namespace {

constexpr platform::OleColor kDefaultBackColor = 0x44584C;
constexpr platform::OleColor kDefaultColor3DLight = 0x95AAA0;
constexpr platform::OleColor kDefaultColor3DDark = platform::kSysWindowText;

// Design values of a new frame: 536 x 435 pixels at 15 twips per pixel.
constexpr float kDesignWidthTwips = 8040.0f;
constexpr float kDesignHeightTwips = 6525.0f;
constexpr platform::OleColor kDesignBackColor = 0x37463E;
constexpr platform::OleColor kDesignDark = 0x222E28;
// kDesignLight equals the Color3DLight default, but kDesignDark differs from the Color3DDark
// default, so a new frame's dark lines do not hold the stored default.
constexpr platform::OleColor kDesignLight = 0x95AAA0;

}  // namespace

elframe::elframe(QWidget* parent) : SkinnedControl(parent) {
  SetDesignSize(kDesignWidthTwips, kDesignHeightTwips);
  ControlSurface::SetBackColor(kDesignBackColor);
  // The vertical lines lie over the horizontal ones: the top-right corner
  // pixel shows the right line's colour.
  line_a_[0] = AddLine(kDesignDark, 0, 0, 515, 0);     // top
  // These ends are pixels as given, with no twips conversion; the bottom line's 374 and 513 and
  // the other lines' 410 hold only until the first resize realigns them.
  line_b_[1] = AddLine(kDesignLight, 0, 374, 513, 374);  // bottom
  line_a_[1] = AddLine(kDesignDark, 0, 0, 0, 410);     // left
  line_b_[0] = AddLine(kDesignLight, 515, 0, 515, 410);  // right
}

platform::Status elframe::obtener_imagen_fondo(std::int32_t origen, std::int32_t X, std::int32_t Y,
                                               std::int16_t cantidad) {
  // Passes inset true; the status is returned unchanged.
  return BlendBackdrop(origen, X, Y, cantidad, /*inset=*/true);
}

void elframe::SetEnabled(bool new_enabled) {
  ControlSurface::SetEnabled(new_enabled);
  ReportChange("Enabled");
}

void elframe::SetBackColor(platform::OleColor New_Color) {
  ControlSurface::SetBackColor(New_Color);
  ReportChange("BackColor");
}

void elframe::SetColor3DLight(platform::OleColor New_Color) {
  line_b_[0]->SetBorderColor(New_Color);
  line_b_[1]->SetBorderColor(New_Color);
  ReportChange("Color3DLight");
}

void elframe::SetColor3DDark(platform::OleColor New_Color) {
  line_a_[0]->SetBorderColor(New_Color);
  line_a_[1]->SetBorderColor(New_Color);
  ReportChange("Color3DDark");
}

void elframe::UserControl_Resize() {
  // W and H are recomputed from the outer twips on each call; 8040 x 6525 twips at 15 twips per
  // pixel gives 536 x 435, so the right line runs (535,0)-(535,434).
  const auto W = [this] { return Width() / platform::TwipsPerPixelX(); };
  const auto H = [this] { return Height() / platform::TwipsPerPixelY(); };
  // Only the ends named here move; the top and left lines and the right line's top keep their
  // starts at 0 from the constructor.
  line_a_[0]->SetX2(W());
  line_b_[1]->SetX2(W());
  line_b_[0]->SetX1(W() - 1);
  line_b_[0]->SetX2(W() - 1);
  line_a_[1]->SetY2(H() - 1);
  line_b_[0]->SetY2(H() - 1);
  line_b_[1]->SetY1(H() - 1);
  line_b_[1]->SetY2(H() - 1);
}

void elframe::WriteProperties(platform::PropertyBag& bag) const {
  using platform::ColorVariant;
  bag.WriteProperty(QStringLiteral("BackColor"), ColorVariant(BackColor()), ColorVariant(kDefaultBackColor));
  bag.WriteProperty(QStringLiteral("Enabled"), Enabled(), true);
  bag.WriteProperty(QStringLiteral("Color3DLight"), ColorVariant(line_b_[0]->BorderColor()),
                    ColorVariant(kDefaultColor3DLight));
  bag.WriteProperty(QStringLiteral("Color3DDark"), ColorVariant(line_a_[0]->BorderColor()),
                    ColorVariant(kDefaultColor3DDark));
}

platform::Status elframe::ReadProperties(const platform::PropertyBag& bag) {
  platform::OleColor color = 0;
  bool flag = false;
  if (auto s = platform::ReadColor(bag, QStringLiteral("BackColor"), kDefaultBackColor, &color); !s) return s;
  ControlSurface::SetBackColor(color);
  if (auto s = platform::ReadBool(bag, QStringLiteral("Enabled"), true, &flag); !s) return s;
  ControlSurface::SetEnabled(flag);
  for (platform::SurfaceLine* line : line_b_) {
    // The same entry is read once per line, so both lines get the same colour.
    if (auto s = platform::ReadColor(bag, QStringLiteral("Color3DLight"), kDefaultColor3DLight, &color); !s) return s;
    line->SetBorderColor(color);
  }
  for (platform::SurfaceLine* line : line_a_) {
    if (auto s = platform::ReadColor(bag, QStringLiteral("Color3DDark"), kDefaultColor3DDark, &color); !s) return s;
    line->SetBorderColor(color);
  }
  return platform::Status::Ok();
}

}  // namespace controls
