/*
 * Draws the skinned progress bar: a surface cleared on every redraw, an optional alpha-blended
 * backdrop, and a row of blocks in ForeColor whose count follows Value against Max, inside four
 * border lines. draw_progress runs after each colour or range setter, each resize and each
 * ReadProperties. obtener_imagen_fondo records the backdrop source that later redraws blend in
 * again. SetMax keeps Max at least Min and SetValue clamps Value to Min and then Max, while SetMin
 * only raises Value; ReadProperties stores all three unchecked.
 */
#include "controls/elprogress.h"

#include <QPainter>
#include <algorithm>

#include "controls/progress_blocks.h"
#include "platform/alpha_blend.h"
#include "platform/property_convert.h"

namespace controls {
namespace {

constexpr platform::OleColor kDefaultForeColor = 0x50B5C4;
constexpr platform::OleColor kDefaultBackColor = 0x37463E;
constexpr platform::OleColor kDefaultColor3DLight = 0x95AAA0;
constexpr platform::OleColor kDefaultColor3DDark = platform::kSysWindowText;
constexpr std::int32_t kDefaultMin = 0;
constexpr std::int32_t kDefaultMax = 10;
constexpr std::int32_t kDefaultValue = 0;

// Both are enforced in UserControl_Resize.
constexpr float kHeightTwips = 360.0f;    // the bar's height, always
constexpr float kMinWidthTwips = 360.0f;  // its smallest width

// Design values: 260 x 24 pixels at 15 twips per pixel.
constexpr float kDesignWidthTwips = 3900.0f;
constexpr float kDesignHeightTwips = 360.0f;
constexpr platform::OleColor kDesignDark = 0x222E28;
constexpr platform::OleColor kDesignLight = 0x95AAA0;

}  // namespace

elprogress::elprogress(QWidget* parent) : SkinnedControl(parent) {
  SetDesignSize(kDesignWidthTwips, kDesignHeightTwips);
  ControlSurface::SetBackColor(kDefaultBackColor);
  ControlSurface::SetForeColor(kDefaultForeColor);
  // Added in this order, Line1(3) lies on top, then (2), (1) and (0).
  line1_[0] = AddLine(kDesignDark, 0, 0, 260, 0);      // top
  // Unlike elframe, index 1 is the bottom and index 2 the right; the light lines are 1 and 2, the
  // dark 0 and 3.
  line1_[1] = AddLine(kDesignLight, 0, 23, 260, 23);   // bottom
  line1_[2] = AddLine(kDesignLight, 259, 0, 259, 24);  // right
  line1_[3] = AddLine(kDesignDark, 0, 0, 0, 24);       // left
  UserControl_Initialize();
}

// Resets the range to the stored defaults and draws the empty bar; nothing is reported.
void elprogress::UserControl_Initialize() {
  m_Min = 0;
  m_Max = 10;
  m_Value = 0;
  draw_progress();
}

platform::Status elprogress::obtener_imagen_fondo(std::int32_t origen, std::int32_t X, std::int32_t Y,
                                                  std::int16_t cantidad) {
  // The backdrop values are stored only when blending succeeds; on failure the earlier source
  // stays in use for later redraws.
  if (auto s = BlendBackdrop(origen, X, Y, cantidad, /*inset=*/true); !s) return s;
  m_origen = origen;
  m_cantidad = cantidad;
  m_X = X;
  m_Y = Y;
  return platform::Status::Ok();
}

void elprogress::SetForeColor(platform::OleColor New_Color) {
  ControlSurface::SetForeColor(New_Color);
  draw_progress();
  ReportChange("ForeColor");
}

void elprogress::SetBackColor(platform::OleColor New_Color) {
  ControlSurface::SetBackColor(New_Color);
  draw_progress();
  ReportChange("BackColor");
}

void elprogress::SetColor3DLight(platform::OleColor New_Color) {
  line1_[1]->SetBorderColor(New_Color);
  line1_[2]->SetBorderColor(New_Color);
  ReportChange("Color3DLight");
}

void elprogress::SetColor3DDark(platform::OleColor New_Color) {
  line1_[0]->SetBorderColor(New_Color);
  line1_[3]->SetBorderColor(New_Color);
  ReportChange("Color3DDark");
}

void elprogress::SetEnabled(bool new_enabled) {
  ControlSurface::SetEnabled(new_enabled);
  ReportChange("Enabled");
}

void elprogress::SetMin(std::int32_t New_Color) {
  // Max is not adjusted, so a Min above Max is kept; Value is raised to Min, e.g. Min 5 with Value
  // 2 gives Value 5.
  m_Min = New_Color;  // stored as given, whatever its value
  if (m_Value < m_Min) m_Value = m_Min;
  draw_progress();
  ReportChange("Min");
}

void elprogress::SetMax(std::int32_t New_Color) {
  m_Max = New_Color;
  // With Min 3, SetMax(1) gives Max 3, and a Value of 7 then drops to 3.
  if (New_Color < m_Min) m_Max = m_Min;
  if (m_Value > m_Max) m_Value = m_Max;
  draw_progress();
  ReportChange("Max");
}

void elprogress::SetValue(std::int32_t New_Color) {
  m_Value = New_Color;
  // Clamped to Min first, then to Max; with Min 0 and Max 10, SetValue(15) gives 10 and
  // SetValue(-4) gives 0.
  if (New_Color < m_Min) m_Value = m_Min;
  if (m_Value > m_Max) m_Value = m_Max;
  draw_progress();
  ReportChange("Value");
}

void elprogress::fill_block(QPainter& painter, std::int32_t X, std::int32_t Y, std::int32_t W, std::int32_t H,
                            const QColor& color) {
  // Zero or negative sizes draw nothing; rows are filled top to bottom, each one pixel high.
  if (H < 1 || W < 1) return;
  for (std::int32_t k = 0; k < H; ++k) painter.fillRect(X, Y + k, W, 1, color);  // one row, end point left out
}

int elprogress::DrawBlocks(QPainter& painter, const QRect& surface, std::int32_t value, std::int32_t max,
                           const QColor& color) {
  const std::int64_t n = BlockCount(value, CellCount(static_cast<float>(surface.width())), max);
  // The count is clamped between zero and the number of blocks that fit, and the painter is
  // clipped to the surface, so no block spills past it; the clip is undone before returning the
  // drawn count.
  const int drawn = static_cast<int>(std::clamp<std::int64_t>(n, 0, BlocksWithin(surface.width())));
  painter.save();
  painter.setClipRect(surface);
  for (int j = 0; j < drawn; ++j) {
    const QRect block = BlockRect(j).translated(surface.topLeft());
    fill_block(painter, block.x(), block.y(), block.width(), block.height(), color);
  }
  painter.restore();
  return drawn;
}

void elprogress::draw_progress() {
  // Each redraw starts with Cls, then blends the backdrop and draws the blocks, so the blocks
  // always lie over the backdrop.
  Cls();
  // A zero m_origen skips the blend. The blend covers the area one pixel in from each edge: on a
  // 260 x 24 surface, 258 x 22 at (1,1), read from (m_X, m_Y) of the source at the same size, with
  // m_cantidad cut to eight bits as the constant alpha.
  if (m_origen != 0) {
    blend_func.BlendOp = platform::kBlendSourceOver;
    blend_func.BlendFlags = 0;
    blend_func.SourceConstantAlpha = static_cast<std::uint8_t>(m_cantidad);
    blend_func.AlphaFormat = platform::kBlendConstantAlpha;
    blend_packed = platform::PackBlendFunction(blend_func);
    const int w = static_cast<int>(ScaleWidth()) - 2;
    const int h = static_cast<int>(ScaleHeight()) - 2;
    platform::AlphaBlend(get_the_hdc(), 1, 1, w, h, m_origen, m_X, m_Y, w, h, blend_packed);  // a failure is ignored
  }
  // Blocks are drawn only when the image exists, but ImageChanged runs either way.
  if (!Image().isNull()) {
    QPainter painter(&Image());
    DrawBlocks(painter, Image().rect(), m_Value, m_Max, platform::ToQColor(ForeColor()));
  }
  ImageChanged();
}

void elprogress::UserControl_Resize() {
  // The height is fixed first, then the minimum width; only the horizontal ends move, the right
  // line to ScaleWidth()-1, e.g. 259 on a width of 260.
  SetHeight(kHeightTwips);
  if (Width() < kMinWidthTwips) SetWidth(kMinWidthTwips);
  line1_[0]->SetX2(ScaleWidth());
  line1_[1]->SetX2(ScaleWidth());
  line1_[2]->SetX1(ScaleWidth() - 1);
  line1_[2]->SetX2(ScaleWidth() - 1);
  draw_progress();
}

void elprogress::WriteProperties(platform::PropertyBag& bag) const {
  using platform::ColorVariant;
  bag.WriteProperty(QStringLiteral("ForeColor"), ColorVariant(ForeColor()), ColorVariant(kDefaultForeColor));
  bag.WriteProperty(QStringLiteral("BackColor"), ColorVariant(BackColor()), ColorVariant(kDefaultBackColor));
  bag.WriteProperty(QStringLiteral("Enabled"), Enabled(), true);
  bag.WriteProperty(QStringLiteral("Min"), m_Min, kDefaultMin);
  bag.WriteProperty(QStringLiteral("Max"), m_Max, kDefaultMax);
  bag.WriteProperty(QStringLiteral("Value"), m_Value, kDefaultValue);
  bag.WriteProperty(QStringLiteral("Color3DLight"), ColorVariant(line1_[1]->BorderColor()),
                    ColorVariant(kDefaultColor3DLight));
  bag.WriteProperty(QStringLiteral("Color3DDark"), ColorVariant(line1_[0]->BorderColor()),
                    ColorVariant(kDefaultColor3DDark));
}

platform::Status elprogress::ReadProperties(const platform::PropertyBag& bag) {
  platform::OleColor color = 0;
  bool flag = false;
  if (auto s = platform::ReadColor(bag, QStringLiteral("ForeColor"), kDefaultForeColor, &color); !s) return s;
  ControlSurface::SetForeColor(color);
  if (auto s = platform::ReadColor(bag, QStringLiteral("BackColor"), kDefaultBackColor, &color); !s) return s;
  ControlSurface::SetBackColor(color);
  if (auto s = platform::ReadBool(bag, QStringLiteral("Enabled"), true, &flag); !s) return s;
  ControlSurface::SetEnabled(flag);
  // Read without the setters' checks, so a bag with Value above Max keeps it; DrawBlocks's clamp
  // still keeps the drawing inside the surface.
  if (auto s = platform::ReadInt32(bag, QStringLiteral("Min"), kDefaultMin, &m_Min); !s) return s;
  if (auto s = platform::ReadInt32(bag, QStringLiteral("Max"), kDefaultMax, &m_Max); !s) return s;
  if (auto s = platform::ReadInt32(bag, QStringLiteral("Value"), kDefaultValue, &m_Value); !s) return s;
  for (platform::SurfaceLine* line : {line1_[1], line1_[2]}) {
    // The same entry is read once per line, so both lines get the same colour.
    if (auto s = platform::ReadColor(bag, QStringLiteral("Color3DLight"), kDefaultColor3DLight, &color); !s) return s;
    line->SetBorderColor(color);
  }
  for (platform::SurfaceLine* line : {line1_[0], line1_[3]}) {
    if (auto s = platform::ReadColor(bag, QStringLiteral("Color3DDark"), kDefaultColor3DDark, &color); !s) return s;
    line->SetBorderColor(color);
  }
  // One redraw after all values are in; nothing is reported.
  draw_progress();
  return platform::Status::Ok();
}

}  // namespace controls
