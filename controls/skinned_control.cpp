/*
 * Gives the skinned controls their shared base: a surface measured in twips, whose ambient font
 * starts as the host's default. It also provides the backdrop blend, which clears the surface,
 * packs a constant-alpha blend record and blends a source device context into the surface.
 */
#include "controls/skinned_control.h"

#include <cmath>

#include "platform/fonts.h"
#include "platform/property_convert.h"

namespace controls {

SkinnedControl::SkinnedControl(QWidget* parent) : platform::ControlSurface(parent, Unit::Twips) {
  ambient_font_ = platform::DefaultHostFont();
}

platform::Status SkinnedControl::BlendBackdrop(std::int32_t origen, std::int32_t X, std::int32_t Y,
                                               std::int16_t cantidad, bool inset) {
  Cls();
  blend_func.BlendOp = platform::kBlendSourceOver;
  blend_func.BlendFlags = 0;
  // The alpha is checked only after Cls and the first two record fields are set. A rejected alpha
  // therefore still leaves the surface cleared, while blend_packed keeps its earlier value.
  if (cantidad < 0 || cantidad > 255) {
    return platform::Status::Error(QStringLiteral("Backdrop alpha %1 is out of range 0 to 255").arg(cantidad));
  }
  blend_func.SourceConstantAlpha = static_cast<std::uint8_t>(cantidad);
  blend_func.AlphaFormat = platform::kBlendConstantAlpha;
  blend_packed = platform::PackBlendFunction(blend_func);

  const int border = inset ? 1 : 0;
  const int w = static_cast<int>(std::nearbyint(ScaleWidth() - 2.0f * border));
  const int h = static_cast<int>(std::nearbyint(ScaleHeight() - 2.0f * border));
  platform::AlphaBlend(get_the_hdc(), border, border, w, h, origen, X, Y, w, h, blend_packed);  // result ignored
  return platform::Status::Ok();
}

QVariant AmbientFontSize(const platform::FontValue& ambient) { return platform::FixedPointSize(ambient.size); }

}  // namespace controls
