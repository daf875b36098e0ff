#include "platform/alpha_blend.h"

#include <gtest/gtest.h>

#include "platform/control_surface.h"
#include "test_support.h"

namespace {

using platform::BlendFunction;
using platform::PackBlendFunction;
using testing_support::PixelAt;

std::int32_t ConstantAlpha(int alpha) {
  BlendFunction f;
  f.SourceConstantAlpha = static_cast<std::uint8_t>(alpha);
  return PackBlendFunction(f);
}

QImage Filled(int w, int h, QRgb rgb) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(rgb);
  return image;
}

TEST(BlendFunction, PacksItsFourBytesLittleEndian) {
  BlendFunction f;
  f.BlendOp = 0x01;
  f.BlendFlags = 0x02;
  f.SourceConstantAlpha = 0xC8;
  f.AlphaFormat = 0x04;
  EXPECT_EQ(static_cast<std::uint32_t>(PackBlendFunction(f)), 0x04C80201u);
  const BlendFunction back = platform::UnpackBlendFunction(PackBlendFunction(f));
  EXPECT_EQ(back.BlendOp, 0x01);
  EXPECT_EQ(back.SourceConstantAlpha, 0xC8);
  EXPECT_EQ(back.AlphaFormat, 0x04);
}

TEST(AlphaBlend, MixesSourceAndDestinationAtTheConstantAlpha) {
  struct Row {
    const char* name;
    int alpha;
    QRgb expected;  // source 200,100,0 over destination 0,50,250
  };
  const Row rows[] = {
      {"0 keeps the destination", 0, qRgb(0, 50, 250)},
      {"255 copies the source", 255, qRgb(200, 100, 0)},
      {"128 mixes", 128, qRgb(100, 75, 125)},
  };
  for (const Row& r : rows) {
    QImage dst = Filled(4, 4, qRgb(0, 50, 250));
    const QImage src = Filled(4, 4, qRgb(200, 100, 0));
    ASSERT_TRUE(platform::AlphaBlendImage(dst, QRect(1, 1, 2, 2), src, QRect(0, 0, 2, 2), ConstantAlpha(r.alpha)))
        << r.name;
    EXPECT_EQ(PixelAt(dst, 1, 1), r.expected) << r.name;
    EXPECT_EQ(PixelAt(dst, 0, 0), qRgb(0, 50, 250)) << r.name << ": outside the rectangle";
  }
}

TEST(AlphaBlend, ABlendThatCannotBeMadeChangesNothing) {
  const QImage src = Filled(4, 4, qRgb(255, 255, 255));
  BlendFunction bad_op;
  bad_op.BlendOp = 1;
  BlendFunction bad_format;
  bad_format.AlphaFormat = 2;
  struct Row {
    const char* name;
    QRect dst_rect;
    QRect src_rect;
    std::int32_t blend;
  };
  const Row rows[] = {
      {"zero width", QRect(0, 0, 0, 2), QRect(0, 0, 0, 2), ConstantAlpha(255)},
      {"source beyond its image", QRect(0, 0, 3, 3), QRect(2, 2, 3, 3), ConstantAlpha(255)},
      {"unknown operation", QRect(0, 0, 2, 2), QRect(0, 0, 2, 2), PackBlendFunction(bad_op)},
      {"unknown alpha format", QRect(0, 0, 2, 2), QRect(0, 0, 2, 2), PackBlendFunction(bad_format)},
  };
  for (const Row& r : rows) {
    QImage dst = Filled(4, 4, qRgb(1, 2, 3));
    EXPECT_FALSE(platform::AlphaBlendImage(dst, r.dst_rect, src, r.src_rect, r.blend)) << r.name;
    EXPECT_EQ(PixelAt(dst, 0, 0), qRgb(1, 2, 3)) << r.name;
  }
}

TEST(AlphaBlend, ReachesSurfacesThroughTheirHandles) {
  platform::ControlSurface source(nullptr, platform::ControlSurface::Unit::Pixels);
  platform::ControlSurface target(nullptr, platform::ControlSurface::Unit::Pixels);
  source.Move(0, 0, 6, 6);
  target.Move(0, 0, 6, 6);
  source.SetBackColor(0x0000FF);  // red
  target.SetBackColor(0x000000);
  ASSERT_NE(source.hDC(), target.hDC());
  EXPECT_EQ(platform::DeviceContextTarget(source.hDC()) != nullptr, true);

  EXPECT_TRUE(platform::AlphaBlend(target.hDC(), 1, 1, 2, 2, source.hDC(), 0, 0, 2, 2, ConstantAlpha(255)));
  EXPECT_EQ(PixelAt(target.Image(), 1, 1), qRgb(255, 0, 0));
  EXPECT_EQ(PixelAt(target.Image(), 3, 3), qRgb(0, 0, 0));

  EXPECT_FALSE(platform::AlphaBlend(target.hDC(), 0, 0, 2, 2, 0, 0, 0, 2, 2, ConstantAlpha(255))) << "no source";

  platform::Hdc gone = 0;
  {
    platform::ControlSurface temporary;
    gone = temporary.hDC();
  }
  EXPECT_EQ(platform::DeviceContextTarget(gone), nullptr) << "a surface's handle ends with it";
}

}  // namespace
