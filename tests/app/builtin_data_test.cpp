/*
 * Checks the built-in default picture and application icon resources, first as raw file bytes
 * against the BMP and ICO layouts and then as Qt decodes them. ReadResource makes sure the
 * built-in data is registered before opening a resource path. The little-endian readers U32, U16
 * and U8 pull header fields out of the bytes at fixed offsets.
 */
#include "app/builtin_data.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <gtest/gtest.h>

namespace {

// An unopenable resource gives an empty array, which then fails the size assertion of the calling
// test.
QByteArray ReadResource(const QString& path) {
  app::InitBuiltinData();
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

std::uint32_t U32(const QByteArray& b, qsizetype at) {
  // Each byte is cast through unsigned char first, so a byte of 0x80 or more cannot sign-extend
  // into the higher bits.
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t U16(const QByteArray& b, qsizetype at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
std::uint8_t U8(const QByteArray& b, qsizetype at) { return static_cast<std::uint8_t>(b[at]); }

TEST(DefaultPicture, IsAnUncompressedBottomUp32BitBmp) {
  const QByteArray bmp = ReadResource(app::kDefaultPicturePath);
  // The size is 54 header bytes plus 1024 x 1024 pixels of 4 bytes: 4194304 + 54 = 4194358.
  ASSERT_EQ(bmp.size(), 4194358);
  EXPECT_EQ(bmp.left(2), QByteArrayLiteral("BM"));
  EXPECT_EQ(U32(bmp, 2), 4194358u);  // file size
  EXPECT_EQ(U32(bmp, 10), 54u);      // pixels start after the two headers
  EXPECT_EQ(U32(bmp, 14), 40u);      // BITMAPINFOHEADER
  EXPECT_EQ(static_cast<std::int32_t>(U32(bmp, 18)), 1024);
  EXPECT_EQ(static_cast<std::int32_t>(U32(bmp, 22)), 1024);  // positive: rows bottom-up
  EXPECT_EQ(U16(bmp, 26), 1u);   // planes
  EXPECT_EQ(U16(bmp, 28), 32u);  // bits per pixel
  EXPECT_EQ(U32(bmp, 30), 0u);   // BI_RGB, uncompressed
  qsizetype notOpaque = 0;
  // Starting at 54 + 3 and stepping by 4 visits the fourth byte of every pixel, which must be 255
  // throughout.
  for (qsizetype at = 54 + 3; at < bmp.size(); at += 4) {
    if (U8(bmp, at) != 255) ++notOpaque;
  }
  EXPECT_EQ(notOpaque, 0);
}

// Mean brightness of a block of the picture.
double MeanLuma(const QImage& image, QRect area) {
  // Weights each pixel's channels by 0.299, 0.587 and 0.114, the Rec. 601 luma weights. The
  // QRect's right and bottom are inclusive, so the loops cover exactly width x height pixels.
  double sum = 0.0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb p = image.pixel(x, y);
      sum += 0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p);
    }
  }
  return sum / (area.width() * area.height());
}

TEST(DefaultPicture, DecodesAndIsCalmAndDarkOnTheLeft) {
  const QImage picture = app::DefaultPicture();
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.size(), QSize(1024, 1024));
  // Rows are in the right order: a night sky on top, the sunset glow lower.
  const QRgb sky = picture.pixel(512, 10);
  EXPECT_GT(qBlue(sky), qRed(sky));
  // The band starting at row 600 must be more than twice as bright as the band at the top. A
  // picture stored upside down would fail this.
  EXPECT_GT(MeanLuma(picture, {600, 600, 300, 100}), 2 * MeanLuma(picture, {600, 0, 300, 100}));
  // The left third, where the game's menu sits, is darker than the rest.
  const double left = MeanLuma(picture, {0, 0, 341, 1024});
  EXPECT_LT(left, 0.75 * MeanLuma(picture, {341, 0, 341, 1024}));
  EXPECT_LT(left, 0.75 * MeanLuma(picture, {682, 0, 342, 1024}));
}

TEST(ApplicationIcon, HoldsTheEightImagesUncompressed) {
  const QByteArray ico = ReadResource(app::kIconPath);
  ASSERT_EQ(ico.size(), 22246);
  EXPECT_EQ(U16(ico, 0), 0u);  // reserved
  EXPECT_EQ(U16(ico, 2), 1u);  // icon
  ASSERT_EQ(U16(ico, 4), 8u);  // images

  struct Row {
    int size;
    int bits;
  };
  const Row rows[] = {{16, 4}, {32, 4}, {16, 8}, {32, 8}, {16, 32}, {24, 32}, {32, 32}, {48, 32}};
  // The first image's data follows the 6-byte header and 8 directory entries of 16 bytes each: 6 +
  // 128 = 134.
  std::uint32_t expectedOffset = 6 + 8 * 16;
  for (int i = 0; i < 8; ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(i);
    const qsizetype entry = 6 + 16 * i;
    EXPECT_EQ(U8(ico, entry), row.size);
    EXPECT_EQ(U8(ico, entry + 1), row.size);
    // Only the 4-bit images declare a colour count (16); the 8-bit and 32-bit entries store 0.
    EXPECT_EQ(U8(ico, entry + 2), row.bits == 4 ? 16 : 0);  // palette entries
    EXPECT_EQ(U16(ico, entry + 4), 1u);                     // planes
    EXPECT_EQ(U16(ico, entry + 6), row.bits);
    // A DIB: header, palette, colour rows and mask rows, rows padded to 4 bytes.
    const std::uint32_t palette = row.bits <= 8 ? 4u << row.bits : 0u;
    // Rounds the row's bits up to a multiple of 32 before converting to bytes. For example, 16
    // pixels at 4 bits are 64 bits, giving 8 bytes, and the 1-bit mask row of 16 pixels pads to 4
    // bytes.
    const std::uint32_t colourRow = static_cast<std::uint32_t>((row.size * row.bits + 31) / 32 * 4);
    const std::uint32_t maskRow = static_cast<std::uint32_t>((row.size + 31) / 32 * 4);
    // The 16-pixel 4-bit image: 40 + 64 + (8 + 4) x 16 = 296 bytes.
    const std::uint32_t bytes = 40 + palette + (colourRow + maskRow) * static_cast<std::uint32_t>(row.size);
    EXPECT_EQ(U32(ico, entry + 8), bytes);
    EXPECT_EQ(U32(ico, entry + 12), expectedOffset);
    const qsizetype dib = expectedOffset;
    EXPECT_EQ(U32(ico, dib), 40u);
    EXPECT_EQ(static_cast<std::int32_t>(U32(ico, dib + 4)), row.size);
    // An icon DIB's height counts the colour rows and the mask rows together, hence twice the
    // side.
    EXPECT_EQ(static_cast<std::int32_t>(U32(ico, dib + 8)), 2 * row.size);  // colour and mask
    EXPECT_EQ(U16(ico, dib + 14), row.bits);
    EXPECT_EQ(U32(ico, dib + 16), 0u);  // BI_RGB
    // Images must be packed back to back with no gaps, so the running offset ends exactly at the
    // file size.
    expectedOffset += bytes;
  }
  EXPECT_EQ(expectedOffset, 22246u);
}

TEST(ApplicationIcon, QtReadsEveryImage) {
  QByteArray ico = ReadResource(app::kIconPath);
  QBuffer buffer(&ico);
  QImageReader reader(&buffer, "ico");
  ASSERT_EQ(reader.imageCount(), 8);
  const QSize sizes[] = {{16, 16}, {32, 32}, {16, 16}, {32, 32}, {16, 16}, {24, 24}, {32, 32}, {48, 48}};
  for (const QSize& size : sizes) {
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(image.size(), size);
    // The rounded tile: a transparent corner, an opaque middle.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(size.width() / 2, size.height() / 2)), 255);
    // Stops reading when the reader cannot move on; the count check above already required 8
    // images.
    if (!reader.jumpToNextImage()) break;
  }

  const QIcon icon = app::ApplicationIcon();
  ASSERT_FALSE(icon.isNull());
  const QList<QSize> available = icon.availableSizes();
  // The QIcon built by the application must offer each square size that the file holds.
  for (int side : {16, 24, 32, 48}) EXPECT_TRUE(available.contains(QSize(side, side))) << side;
}

}  // namespace
