/*
 * Checks platform::GetBitmap and platform::GetBitmapBits against small QImages built in the tests.
 * GetBitmap must describe any picture as 32-bit rows of width × 4 bytes with no padding; a null
 * picture gives an empty record. GetBitmapBits must copy pixels as blue, green, red, 255 from the
 * top row down, in several source formats. It stops at the smaller of the requested count and the
 * picture's size, and returns the number of bytes written. A large picture checks that the
 * threaded copy still places every row and stops mid-row.
 */
#include "platform/bitmap.h"

#include "platform/pixel_buffer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

// A 3 x 2 picture whose every pixel has its own colour.
QImage SmallPicture(QImage::Format format) {
  // The picture is drawn in RGB32 and then converted, so every format starts from the same
  // colours. Each channel stays below 256; for example, pixel (2, 1) is (21, 101, 205).
  QImage image(3, 2, QImage::Format_RGB32);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) image.setPixel(x, y, qRgb(10 * x + 1, 100 + y, 200 + x + 3 * y));
  }
  return image.convertToFormat(format);
}

TEST(GetBitmap, DescribesA32BitPictureWithoutRowPadding) {
  // Even from a 24-bit RGB888 picture the record says 32 bits, and 3 pixels × 4 bytes = 12 bytes
  // per row.
  const platform::BITMAP bm = platform::GetBitmap(SmallPicture(QImage::Format_RGB888));
  EXPECT_EQ(bm.bmType, 0);
  EXPECT_EQ(bm.bmWidth, 3);
  EXPECT_EQ(bm.bmHeight, 2);
  EXPECT_EQ(bm.bmWidthBytes, 12);
  EXPECT_EQ(bm.bmPlanes, 1);
  EXPECT_EQ(bm.bmBitsPixel, 32);
}

TEST(GetBitmap, NullPictureGivesAnEmptyRecord) {
  // A null QImage must give a value-initialised record, compared field by field with BITMAP's
  // operator==.
  EXPECT_EQ(platform::GetBitmap(QImage()), platform::BITMAP{});
}

class GetBitmapBitsFormats : public testing::TestWithParam<QImage::Format> {};

TEST_P(GetBitmapBitsFormats, CopiesBlueGreenRedFourthRowsFromTheTop) {
  const QImage picture = SmallPicture(GetParam());
  // The 0xEE fill makes any byte the call failed to write stand out.
  std::vector<std::uint8_t> bytes(24, 0xEE);
  EXPECT_EQ(platform::GetBitmapBits(picture, 24, bytes.data()), 24);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      // Pixel (x, y) starts at (y·3 + x)·4, so rows follow one another from the top, with no
      // padding.
      const std::size_t at = static_cast<std::size_t>((y * 3 + x) * 4);
      EXPECT_EQ(bytes[at + 0], 200 + x + 3 * y) << x << "," << y;
      EXPECT_EQ(bytes[at + 1], 100 + y) << x << "," << y;
      EXPECT_EQ(bytes[at + 2], 10 * x + 1) << x << "," << y;
      EXPECT_EQ(bytes[at + 3], 255) << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, GetBitmapBitsFormats,
                         testing::Values(QImage::Format_RGB32, QImage::Format_ARGB32,
                                         QImage::Format_RGB888),
                         [](const auto& info) {
                           // Gives each format case a readable test name.
                           switch (info.param) {
                             case QImage::Format_RGB32: return std::string("RGB32");
                             case QImage::Format_ARGB32: return std::string("ARGB32");
                             default: return std::string("RGB888");
                           }
                         });

TEST(GetBitmapBits, RGB16KeepsRoughColours) {
  // 16-bit pictures are converted: colours come back to within their precision.
  QImage picture(1, 1, QImage::Format_RGB16);
  // Full and zero channels survive 5- and 6-bit storage unchanged, so magenta can be checked
  // exactly after the conversion.
  picture.setPixel(0, 0, qRgb(255, 0, 255));
  std::array<std::uint8_t, 4> px{};
  ASSERT_EQ(platform::GetBitmapBits(picture, 4, px.data()), 4);
  EXPECT_EQ(px, (std::array<std::uint8_t, 4>{255, 0, 255, 255}));
}

TEST(GetBitmapBits, CopiesNoMoreThanAskedOrThanThePictureHolds) {
  const QImage picture = SmallPicture(QImage::Format_RGB32);
  std::vector<std::uint8_t> bytes(40, 0xEE);
  // 14 bytes are row 0's 12 bytes plus 2 of row 1, so the copy ends on the green byte of pixel (0,
  // 1), which is 100 + 1 = 101.
  EXPECT_EQ(platform::GetBitmapBits(picture, 14, bytes.data()), 14);
  EXPECT_EQ(bytes[13], 101);  // green of the first pixel of the second row
  EXPECT_EQ(bytes[14], 0xEE);

  std::fill(bytes.begin(), bytes.end(), 0xEE);
  // Asking for 40 bytes returns only the picture's 3 × 2 × 4 = 24.
  EXPECT_EQ(platform::GetBitmapBits(picture, 40, bytes.data()), 24);
  EXPECT_EQ(bytes[24], 0xEE);

  // A negative count and a null picture both copy nothing and return 0.
  EXPECT_EQ(platform::GetBitmapBits(picture, -1, bytes.data()), 0);
  EXPECT_EQ(platform::GetBitmapBits(QImage(), 24, bytes.data()), 0);
}

// Large pictures are copied by several threads; every byte must still land
// in its place, and a count that ends inside a row must stop there.
TEST(GetBitmapBits, LargePictureCopiesEveryRowInPlace) {
  // Channels vary with both x and y, so a row copied to the wrong place or shifted within a row
  // would not match.
  QImage picture(1000, 700, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < picture.width(); ++x) row[x] = qRgb(x & 0xFF, y & 0xFF, (x + y) >> 4);
  }
  const std::int64_t rowBytes = 4 * picture.width();
  // 4000 bytes per row × 650 + 10 = 2600010 bytes.
  const std::int64_t count = rowBytes * 650 + 10;  // stops 10 bytes into row 650
  platform::PixelBytes bytes(static_cast<std::size_t>(rowBytes * picture.height()), 0xEE);
  ASSERT_EQ(platform::GetBitmapBits(picture, count, bytes.data()), count);
  for (int y = 0; y <= 650; ++y) {
    const std::int64_t n = y < 650 ? rowBytes : 10;
    // An RGB32 scan line is byte for byte the expected output, so rows are compared whole, except
    // row 650, which is compared over its first 10 bytes only.
    ASSERT_EQ(std::memcmp(bytes.data() + y * rowBytes, picture.constScanLine(y), static_cast<std::size_t>(n)), 0)
        << "row " << y;
  }
  // Both the byte just past the count and the buffer's last byte must keep the 0xEE fill.
  EXPECT_EQ(bytes[static_cast<std::size_t>(count)], 0xEE);
  EXPECT_EQ(bytes.back(), 0xEE);
}

}  // namespace
