// The application's two textures, built from a photograph-like picture and
// written to a file: their exact size and header bytes, where the levels
// lie, and the quality of the full-size level.
#include <squish.h>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/sample_picture.h"
#include "platform/bitmap.h"
#include "texture/build.h"
#include "texture/texture_state.h"
#include "texture/vtf_file.h"
#include "texture/vtf_records.h"
#include "texture_test_support.h"

namespace {

// One golden case: side is the square source's edge in pixels, levels the progress maximum the
// build must reach, fileSize and fullSizeOffset byte counts in the written file, and the two
// strings the expected hex of two header slices. For Side1024, 1398320 − 349744 = 1048576 = 1024 ×
// 1024, so the full-size level takes one byte per pixel.
struct AppTexture {
  std::string name;
  int side;
  int levels;
  qint64 fileSize;
  qint64 fullSizeOffset;
  const char* bytes16to27;
  const char* bytes48to63;
};

// Lets gtest show a case by its name instead of dumping the struct's bytes.
void PrintTo(const AppTexture& c, std::ostream* os) { *os << c.name; }

// Turns the golden hex strings into raw bytes, so that they compare directly with slices of the
// file.
QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

// Reads the whole picture as four bytes per pixel (blue, green, red, fourth), with the count
// formed in size_t, not int.
std::vector<std::uint8_t> Bgrx(const QImage& image) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()) * 4);
  platform::GetBitmapBits(image, static_cast<std::int64_t>(px.size()), px.data());
  return px;
}

// The mean of (c / 255) ^ 2.2 per channel, red first.
std::array<double, 3> MeanLinear(const std::vector<std::uint8_t>& bgrx) {
  // Pixels are in blue-green-red order, so channel c is read at i + 2 − c: c = 0 takes red from
  // byte i + 2. Each sum is then divided by the pixel count, bgrx.size() / 4.
  std::array<double, 3> sum{};
  for (std::size_t i = 0; i < bgrx.size(); i += 4) {
    for (std::size_t c = 0; c < 3; ++c) sum[c] += std::pow(bgrx[i + 2 - c] / 255.0, 2.2);
  }
  for (double& s : sum) s /= static_cast<double>(bgrx.size() / 4);
  return sum;
}

// Runs the same test once per golden case listed at the end of the file.
class AppTextures : public testing::TestWithParam<AppTexture> {};

TEST_P(AppTextures, FileHasTheGoldenLayoutAndTheFullSizeLevelDecodesFaithfully) {
  const AppTexture& c = GetParam();
  platform::PictureSurface src;
  platform::PictureSurface work;
  // The source is a side × side sample picture and the work surface starts at 1 × 1. The build
  // reads from the first and draws on the second.
  texture_test::MakeSource(src, orvanel::MakeSamplePicture(c.side, c.side), c.side, c.side);
  texture_test::MakePlain(work, 1, 1);
  texture_test::Log log;
  texture_test::RecordingBar bar(log);
  {
    // The recorder is scoped so that it only covers the build. The bar's final maximum and value
    // must both equal the level count, for example 11 for 1024 (1024, 512, …, 1).
    texture_test::ProgressRecorder recorder(&bar, log);
    ASSERT_TRUE(vtfmod::BuildVtf(src, work, static_cast<std::int32_t>(vtf::kFlagEightBitAlpha),
                                 vtf::Code(vtf::VtfImageFormat::DXT5), 1).ok());
  }
  EXPECT_EQ(bar.Max(), c.levels);
  EXPECT_EQ(bar.Value(), c.levels);

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("background01.vtf"));
  // WriteVtfFile takes only a path, so it writes whatever texture the last successful build left
  // in vtfmod::Texture().
  const platform::Status written = vtfmod::WriteVtfFile(path);
  ASSERT_TRUE(written.ok()) << written.message().toStdString();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();

  ASSERT_EQ(bytes.size(), c.fileSize);
  // The first 16 bytes are the same for both sizes; bytes 16–27 and 48–63 differ by case.
  EXPECT_EQ(bytes.mid(0, 16), Hex("56544600070000000100000040000000"));
  EXPECT_EQ(bytes.mid(16, 12), Hex(c.bytes16to27));
  EXPECT_EQ(bytes.mid(28, 4), Hex("00000000"));
  EXPECT_EQ(bytes.mid(44, 4), Hex("00000000"));
  EXPECT_EQ(bytes.mid(48, 16), Hex(c.bytes48to63));

  // The thumbnail, then the 1 x 1 level first, the full size last.
  const vtfmod::TextureState& t = vtfmod::Texture();
  // The 128-byte thumbnail follows the 64-byte header directly.
  EXPECT_EQ(bytes.mid(64, 128), QByteArray(reinterpret_cast<const char*>(t.LowResData.data()), 128));
  const auto& smallest = t.Mipmaps.front().Frame[0].Face[0].Data;
  // The smallest level, a single 16-byte block, starts at 64 + 128 = 192. Levels then grow toward
  // the end of the file.
  EXPECT_EQ(bytes.mid(192, 16), QByteArray(reinterpret_cast<const char*>(smallest.data()), 16));
  // The full-size level runs from fullSizeOffset to the end of the file. Side2048's offset equals
  // Side1024's whole file size, because everything before its largest level matches the 1024 file.
  const QByteArray fullSize = bytes.mid(c.fullSizeOffset);
  ASSERT_EQ(fullSize.size(), static_cast<qsizetype>(c.side) * c.side);

  // The header's reflectivity is the source's mean linear colour.
  const std::vector<std::uint8_t> source = Bgrx(src.Image());
  const std::array<double, 3> mean = MeanLinear(source);
  for (std::size_t i = 0; i < 3; ++i) {
    float stored = 0;
    // The three reflectivity floats sit at bytes 32, 36 and 40. memcpy reads them without assuming
    // alignment inside the QByteArray.
    std::memcpy(&stored, bytes.constData() + 32 + 4 * i, 4);
    EXPECT_NEAR(stored, mean[i], 1e-4) << "channel " << i;
  }

  // The full-size level decodes to the source within 35 dB, fully opaque.
  std::vector<std::uint8_t> rgba(source.size());
  // squish writes red, green, blue, alpha, while the source is blue-first. That is why the
  // comparison below pairs rgba[i + ch] with source[i + 2 − ch].
  squish::DecompressImage(rgba.data(), c.side, c.side, fullSize.constData(), squish::kDxt5);
  double squaredError = 0;
  bool opaque = true;
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    for (std::size_t ch = 0; ch < 3; ++ch) {
      const double e = static_cast<double>(rgba[i + ch]) - source[i + 2 - ch];
      squaredError += e * e;
    }
    opaque = opaque && rgba[i + 3] == 255;
  }
  // Error is averaged over three channels per pixel, and PSNR = 10·log10(255² / mse). For example,
  // an mse of 20.5 gives about 35.0 dB, just at the limit.
  const double mse = squaredError / (3.0 * static_cast<double>(rgba.size() / 4));
  const double psnr = 10.0 * std::log10(255.0 * 255.0 / mse);
  EXPECT_GE(psnr, 35.0);
  EXPECT_TRUE(opaque);
  // Stores the measured PSNR in gtest's XML output for later inspection.
  RecordProperty("psnr", std::to_string(psnr));
}

// Test names come from each case's name field, for example AppTextures/Golden.Side1024.
INSTANTIATE_TEST_SUITE_P(
    Golden, AppTextures,
    testing::Values(AppTexture{"Side1024", 1024, 11, 1398320, 349744, "000400040020000001000000",
                               "0000803F0F0000000B0D000000101000"},
                    AppTexture{"Side2048", 2048, 12, 5592624, 1398320, "000800080020000001000000",
                               "0000803F0F0000000C0D000000101000"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
