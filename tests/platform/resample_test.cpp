/*
 * Tests the linear-light stretch of platform images against references computed in double: bytes
 * are decoded with a 2.2 power, weighted by the area each source pixel covers when shrinking or by
 * the two nearest centres when growing, and re-encoded by rounding. Deterministic noise, uniform
 * pictures and gradients serve as sources. Other groups refuse memory requests one at a time, vary
 * the worker count, count the steps a stretch reports, check exact block means for whole-ratio
 * shrinks, and check that the several-sizes pass matches stretching each size alone. Tests that
 * change process-wide settings (worker count, memory grants, step observer, free processors,
 * thread starts) set them back before they end.
 */
#include "platform/resample.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/box_average.h"
#include "platform/memory_requests.h"
#include "platform/parallel.h"

namespace {

// Decoding and reference encoding share this one exponent, so every expected value in the file
// rests on it.
constexpr double kGamma = 2.2;

// Maps a byte to linear light in [0, 1]; for example 128 gives (128 / 255)^2.2, about 0.22.
double Decode(int v) { return std::pow(v / 255.0, kGamma); }

// Nearest 8-bit value of lin^(1/2.2) * 255, computed in double.
int EncodeReference(double lin) {
  // Adding 0.5 before the floor rounds halves upward; for 0.5 the result is 0.7297 * 255 = 186.08,
  // which gives 186.
  const double v = std::floor(std::pow(std::clamp(lin, 0.0, 1.0), 1.0 / kGamma) * 255.0 + 0.5);
  return static_cast<int>(std::clamp(v, 0.0, 255.0));
}

// Deterministic pseudo-random bytes.
class Noise {
 public:
  // The same seed always gives the same sequence, so every noise picture is the same from run to
  // run.
  explicit Noise(std::uint32_t seed) : state_(seed) {}
  int Byte() {
    // The unsigned multiply and add wrap modulo 2^32, which gives a linear congruential step.
    state_ = state_ * 1664525u + 1013904223u;
    // Only the top 8 bits are returned, because the low bits of a power-of-two-modulus generator
    // repeat with short periods.
    return static_cast<int>(state_ >> 24);
  }

 private:
  std::uint32_t state_;
};

// Calls pixel for each coordinate row by row, so a stateful callback such as NoiseImage's always
// draws in the same order. The format can be set so that alpha in the returned value is kept.
QImage MakeImage(int w, int h, const std::function<QRgb(int, int)>& pixel,
                 QImage::Format format = QImage::Format_RGB32) {
  QImage img(w, h, format);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) img.setPixel(x, y, pixel(x, y));
  }
  return img;
}

// Three draws per pixel, in red, green, blue order, so equal seeds and sizes give equal pictures.
QImage NoiseImage(int w, int h, std::uint32_t seed) {
  Noise noise(seed);
  return MakeImage(w, h, [&noise](int, int) {
    const int r = noise.Byte();
    const int g = noise.Byte();
    const int b = noise.Byte();
    return qRgb(r, g, b);
  });
}

QImage Uniform(int w, int h, int value) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(qRgb(value, value, value));
  return img;
}

// For example QSize(16, 11) becomes "16x11", which labels traces and failures.
std::string Describe(QSize size) { return std::to_string(size.width()) + "x" + std::to_string(size.height()); }

// Checks format, size and that every fourth byte is 255.
void ExpectOpaqueRgb32(const QImage& img, QSize size) {
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img.format(), QImage::Format_RGB32);
  EXPECT_EQ(img.size(), size);
  for (int y = 0; y < img.height(); ++y) {
    const uchar* row = img.constScanLine(y);
    for (int x = 0; x < img.width(); ++x) {
      // Bytes are read raw: the fourth byte of each 32-bit word is its high byte on a
      // little-endian machine, the one RGB32 keeps at 255. The ASSERT stops at the first bad
      // pixel.
      ASSERT_EQ(row[4 * x + 3], 255) << "pixel " << x << "," << y;
    }
  }
}

// Mean linear light of all colour channels.
double MeanLinear(const QImage& img) {
  double sum = 0.0;
  for (int y = 0; y < img.height(); ++y) {
    const uchar* row = img.constScanLine(y);
    for (int x = 0; x < img.width(); ++x) {
      // The channels are summed without regard to their byte order, which is harmless for a mean
      // over all three.
      for (int c = 0; c < 3; ++c) sum += Decode(row[4 * x + c]);
    }
  }
  // A 2 x 1 picture of black and white gives (0 * 3 + 1 * 3) / 6 = 0.5.
  return sum / (3.0 * img.width() * img.height());
}

// --- Linear-light encoding ---------------------------------------------------

TEST(LinearLight, EveryByteSurvivesTheRoundTrip) {
  // Decoding must match Decode to float precision, and encoding must bring every byte back
  // unchanged.
  for (int v = 0; v < 256; ++v) {
    EXPECT_FLOAT_EQ(platform::LinearFromByte(static_cast<std::uint8_t>(v)), static_cast<float>(Decode(v))) << v;
    EXPECT_EQ(platform::ByteFromLinear(platform::LinearFromByte(static_cast<std::uint8_t>(v))), v);
  }
}

TEST(LinearLight, EncodingSwitchesExactlyAtEachHalfStep) {
  // The value k - 0.5 in 8-bit terms is where the encoding turns from k - 1
  // to k; check the floats right around each of those points.
  for (int k = 1; k < 256; ++k) {
    // The linear value of the half-step; for k = 1 it is (0.5 / 255)^2.2, about 1.1e-6.
    const double exact = std::pow((k - 0.5) / 255.0, kGamma);
    float at = static_cast<float>(exact);
    // Rounding to float may land just under the exact value; stepping up one float makes `at` the
    // smallest float at or above the half-step, and `below` the largest float under it.
    if (static_cast<double>(at) < exact) at = std::nextafter(at, 2.0f);
    const float below = std::nextafter(at, 0.0f);
    EXPECT_EQ(platform::ByteFromLinear(below), k - 1) << "just below step " << k;
    EXPECT_EQ(platform::ByteFromLinear(at), k) << "at step " << k;
    EXPECT_EQ(platform::ByteFromLinear(std::nextafter(at, 2.0f)), k) << "just above step " << k;
  }
}

TEST(LinearLight, EncodingMatchesTheFormulaAcrossTheRange) {
  // Evenly spread over [0, 1] and densely near 0, where the curve is steepest.
  for (int i = 0; i <= 200000; ++i) {
    const float even = static_cast<float>(i / 200000.0);
    // ASSERT rather than EXPECT, so that a wrong encoding stops the loop instead of logging 400002
    // failures.
    ASSERT_EQ(platform::ByteFromLinear(even), EncodeReference(even)) << even;
    const float low = static_cast<float>(std::ldexp(1.0 + i / 200000.0, -24 + i / 10000));
    ASSERT_EQ(platform::ByteFromLinear(low), EncodeReference(low)) << low;
  }
}

TEST(LinearLight, OutOfRangeValuesAreClamped) {
  const struct {
    const char* name;
    float lin;
    int expected;
  } rows[] = {
      {"negative", -0.25f, 0},
      {"negative zero", -0.0f, 0},
      {"tiniest positive", std::numeric_limits<float>::denorm_min(), 0},
      {"above one", 1.5f, 255},
      {"infinity", std::numeric_limits<float>::infinity(), 255},
      {"minus infinity", -std::numeric_limits<float>::infinity(), 0},
      {"not a number", std::numeric_limits<float>::quiet_NaN(), 0},
  };
  // Negative values, NaN and values far below the first half-step (about 1.1e-6) give 0; values
  // above one give 255.
  for (const auto& row : rows) EXPECT_EQ(platform::ByteFromLinear(row.lin), row.expected) << row.name;
}

// --- Arguments and formats ---------------------------------------------------

TEST(ResampleLinearLight, NullSourceOrEmptySizeGivesNullImage) {
  const QImage good = Uniform(4, 4, 9);
  // A null source, or any side of zero or less, must give a null image rather than an empty one.
  EXPECT_TRUE(platform::ResampleLinearLight(QImage(), 4, 4).isNull());
  EXPECT_TRUE(platform::ResampleLinearLight(good, 0, 4).isNull());
  EXPECT_TRUE(platform::ResampleLinearLight(good, 4, 0).isNull());
  EXPECT_TRUE(platform::ResampleLinearLight(good, -3, 2).isNull());
}

TEST(ResampleLinearLight, EqualSizeCopiesThePixelsExactly) {
  // Even a fourth byte that is not 255 in the source comes out as 255, while
  // the colours are untouched.
  Noise noise(7);
  QImage src(37, 23, QImage::Format_RGB32);
  for (int y = 0; y < src.height(); ++y) {
    uchar* row = src.scanLine(y);
    // Raw bytes are written, fourth bytes included, so the source holds arbitrary values where
    // RGB32 normally keeps 255.
    for (int i = 0; i < 4 * src.width(); ++i) row[i] = static_cast<uchar>(noise.Byte());
  }
  const QImage out = platform::ResampleLinearLight(src, 37, 23);
  ExpectOpaqueRgb32(out, QSize(37, 23));
  for (int y = 0; y < src.height(); ++y) {
    for (int x = 0; x < src.width(); ++x) {
      // The mask compares colour only, since the fourth byte is expected to change to 255.
      ASSERT_EQ(out.pixel(x, y) & 0xFFFFFFu, src.pixel(x, y) & 0xFFFFFFu) << x << "," << y;
    }
  }
  // Setting the fourth bytes needs a buffer of its own, so the source's pixels must stay
  // untouched.
  EXPECT_NE(out.constBits(), src.constBits());
}

TEST(ResampleLinearLight, EqualSizeOfAnOpaquePictureIsThatPicture) {
  // Nothing to change: the result shares the picture's pixels and needs no
  // memory of its own.
  const QImage src = NoiseImage(37, 23, 4);
  // Resets the request count and grants everything, so the check that follows sees only this
  // stretch's requests.
  platform::GrantAllMemoryRequests();
  const QImage out = platform::ResampleLinearLight(src, 37, 23);
  EXPECT_EQ(platform::MemoryRequestsMade(), 0);
  ExpectOpaqueRgb32(out, QSize(37, 23));
  EXPECT_EQ(out, src);
  // The result shares the source's buffer through Qt's implicit sharing.
  EXPECT_EQ(out.constBits(), src.constBits());
}

TEST(ResampleLinearLight, MemoryRunningOutGivesANullImage) {
  // Every memory request of a stretch is refused in turn: each time the
  // result is null, never a partly made image. With all of them granted the
  // result is the usual one.
  QImage see_through = NoiseImage(60, 40, 12).convertToFormat(QImage::Format_ARGB32);
  // The fill replaces the noise with alpha 40 everywhere, so the same-size path has fourth bytes
  // to rewrite.
  see_through.fill(qRgba(10, 20, 30, 40));
  const QImage noise = NoiseImage(60, 40, 12);
  const QImage narrow = NoiseImage(6, 900, 13);
  const struct {
    const char* name;
    QImage src;
    QSize to;
  } rows[] = {
      {"shrink", noise, {17, 9}},
      {"enlarge", noise, {90, 70}},
      {"widen while shrinking down", narrow, {40, 3}},
      {"a source that is converted", noise.convertToFormat(QImage::Format_RGB888), {17, 9}},
      {"same size, fourth bytes to set", see_through, {60, 40}},
      {"halve by whole ratios", noise, {30, 20}},
      {"whole ratios, tall rows summed in parts", NoiseImage(300, 1000, 14), {100, 1}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    platform::GrantAllMemoryRequests();
    const QImage good = platform::ResampleLinearLight(row.src, row.to.width(), row.to.height());
    // Requests made by the successful run: a refusal is tried at each of these positions.
    const std::int64_t requests = platform::MemoryRequestsMade();
    ASSERT_FALSE(good.isNull());
    ASSERT_GE(requests, 1);
    for (std::int64_t granted = 0; granted < requests; ++granted) {
      // Grants `granted` requests and refuses the next, so every request in turn is the one that
      // fails.
      platform::RefuseMemoryRequestsAfter(granted);
      const QImage out = platform::ResampleLinearLight(row.src, row.to.width(), row.to.height());
      // Granting is restored at once, so later stretches and tests are not refused.
      platform::GrantAllMemoryRequests();
      EXPECT_TRUE(out.isNull()) << granted << " of " << requests << " requests granted";
    }
    // Exactly the counted number must be enough, so the stretch makes the same requests on every
    // run.
    platform::RefuseMemoryRequestsAfter(requests);
    EXPECT_EQ(platform::ResampleLinearLight(row.src, row.to.width(), row.to.height()), good);
    platform::GrantAllMemoryRequests();
  }
}

struct FormatCase {
  const char* name;
  QImage::Format format;
};

// gtest prints this name for a failing parameter instead of the struct's raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class ResampleFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ResampleFormat, AnyFormatIsReadAsItsOpaqueColours) {
  // A semi-transparent source: alpha is ignored, so the result must equal
  // that of the same colours given as RGB32.
  const QImage rgb = MakeImage(41, 29, [](int x, int y) { return qRgb((x * 6) % 256, (y * 9) % 256, 200); });
  const QImage src = MakeImage(
      41, 29, [&rgb](int x, int y) { return (rgb.pixel(x, y) & 0xFFFFFFu) | (static_cast<QRgb>((x * 7) % 256) << 24); },
      QImage::Format_ARGB32).convertToFormat(GetParam().format);
  // Taken from the converted source, since premultiplying, dropping to three bytes or to grey can
  // change the stored colours. The expectation is the stretch of this RGB32 form.
  const QImage expected_colours = src.convertToFormat(QImage::Format_RGB32);
  // Same size, shrink, enlarge, and one axis shrinking while the other grows.
  for (const QSize size : {QSize(41, 29), QSize(16, 11), QSize(90, 70), QSize(13, 60)}) {
    SCOPED_TRACE(Describe(size));
    const QImage out = platform::ResampleLinearLight(src, size.width(), size.height());
    ExpectOpaqueRgb32(out, size);
    EXPECT_EQ(out, platform::ResampleLinearLight(expected_colours, size.width(), size.height()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ResampleFormat,
    ::testing::Values(FormatCase{"RGB32", QImage::Format_RGB32}, FormatCase{"ARGB32", QImage::Format_ARGB32},
                      FormatCase{"ARGB32Premultiplied", QImage::Format_ARGB32_Premultiplied},
                      FormatCase{"RGB888", QImage::Format_RGB888}, FormatCase{"RGBA8888", QImage::Format_RGBA8888},
                      FormatCase{"Grayscale8", QImage::Format_Grayscale8}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// --- Uniform pictures --------------------------------------------------------

struct SizeCase {
  const char* name;
  QSize from;
  QSize to;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << Describe(c.from) << " to " << Describe(c.to); }

class ResampleUniform : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ResampleUniform, StaysExactlyUniform) {
  const SizeCase& row = GetParam();
  // 0 and 255 are the ends; 1, 17, 254 and 128 would show any drift from weights that do not sum
  // to exactly one.
  for (const int value : {0, 1, 17, 128, 254, 255}) {
    SCOPED_TRACE(value);
    const QImage out =
        platform::ResampleLinearLight(Uniform(row.from.width(), row.from.height(), value), row.to.width(), row.to.height());
    ExpectOpaqueRgb32(out, row.to);
    QImage expected(row.to, QImage::Format_RGB32);
    expected.fill(qRgb(value, value, value));
    EXPECT_EQ(out, expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ResampleUniform,
    ::testing::Values(SizeCase{"To1x1", {1024, 1024}, {1, 1}}, SizeCase{"To3x3", {1024, 1024}, {3, 3}},
                      SizeCase{"To16x16", {1024, 1024}, {16, 16}}, SizeCase{"To1023", {1024, 1024}, {1023, 1023}},
                      SizeCase{"NonSquare", {1024, 1024}, {511, 7}}, SizeCase{"Odd1023To511", {1023, 1023}, {511, 511}},
                      SizeCase{"Enlarge3x3", {3, 3}, {1500, 1300}}, SizeCase{"Enlarge1x1To2048", {1, 1}, {2048, 2048}},
                      SizeCase{"WideToSquare", {5000, 300}, {1024, 1024}},
                      SizeCase{"TallToOneRow", {257, 4100}, {257, 1}}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

// --- Averaging in linear light -----------------------------------------------

TEST(ResampleLinearLight, ShrinkingAveragesInLinearLight) {
  const QRgb a = qRgb(255, 10, 0);
  const QRgb b = qRgb(0, 240, 90);
  const auto mean_of = [](QRgb p, QRgb q, int (*channel)(QRgb)) {
    // Each channel is the mean of the two decoded values, re-encoded.
    return EncodeReference((Decode(channel(p)) + Decode(channel(q))) / 2.0);
  };
  const QRgb mean = qRgb(mean_of(a, b, qRed), mean_of(a, b, qGreen), mean_of(a, b, qBlue));
  // Half black, half white is about 186, not the 128 of averaging the bytes.
  ASSERT_EQ(EncodeReference(0.5), 186);

  const struct {
    const char* name;
    QImage src;
    QSize to;
    QRgb expected;
  } rows[] = {
      {"black and white side by side", MakeImage(2, 1, [](int x, int) { return x ? qRgb(255, 255, 255) : qRgb(0, 0, 0); }),
       {1, 1}, qRgb(186, 186, 186)},
      {"black over white", MakeImage(1, 2, [](int, int y) { return y ? qRgb(255, 255, 255) : qRgb(0, 0, 0); }),
       {1, 1}, qRgb(186, 186, 186)},
      {"checkerboard halved", MakeImage(8, 6, [&](int x, int y) { return (x + y) % 2 ? a : b; }), {4, 3}, mean},
      {"checkerboard to one pixel", MakeImage(8, 6, [&](int x, int y) { return (x + y) % 2 ? a : b; }), {1, 1}, mean},
      {"stripes across one axis only", MakeImage(6, 5, [&](int x, int) { return x % 2 ? a : b; }), {3, 5}, mean},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const QImage out = platform::ResampleLinearLight(row.src, row.to.width(), row.to.height());
    ExpectOpaqueRgb32(out, row.to);
    for (int y = 0; y < out.height(); ++y) {
      for (int x = 0; x < out.width(); ++x) EXPECT_EQ(out.pixel(x, y), row.expected) << x << "," << y;
    }
  }
}

TEST(ResampleLinearLight, NonIntegerRatiosKeepTheMeanBrightness) {
  const struct {
    const char* name;
    QSize from;
    QSize to;
  } rows[] = {
      {"526x389 to thumbnail", {526, 389}, {16, 11}},
      {"1023 to 511", {1023, 1023}, {511, 511}},
      {"640x480 to 37x5", {640, 480}, {37, 5}},
      {"shrink one axis, grow the other", {300, 50}, {7, 130}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Bright noise over a dark gradient: averaging the bytes instead of the
    // light would lose about a third of the brightness.
    Noise noise(11);
    const QImage src = MakeImage(row.from.width(), row.from.height(), [&](int x, int y) {
      // base stays at or below 78 and the noise adds at most 127, so each channel stays within a
      // byte.
      const int base = (x * 97 / row.from.width() + y * 61 / row.from.height()) / 2;
      return qRgb(base + noise.Byte() / 2, base + noise.Byte() / 2, base + noise.Byte() / 2);
    });
    const QImage out = platform::ResampleLinearLight(src, row.to.width(), row.to.height());
    ExpectOpaqueRgb32(out, row.to);
    // A tolerance of 0.002 in mean linear light, against the roughly one third that averaging
    // bytes would lose.
    EXPECT_NEAR(MeanLinear(out), MeanLinear(src), 0.002);
  }
}

// --- Enlarging ---------------------------------------------------------------

TEST(ResampleLinearLight, EnlargedGradientIsMonotonicAndKeepsItsEnds) {
  const struct {
    const char* name;
    bool along_x;
    QSize from;
    QSize to;
  } rows[] = {
      {"across", true, {8, 1}, {300, 5}},
      {"down", false, {1, 8}, {3, 300}},
      {"across while the other axis shrinks", true, {9, 40}, {500, 3}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const int steps = row.along_x ? row.from.width() : row.from.height();
    // Runs from 10 to 250; with 8 steps, step 7 gives 10 + 1680 / 7 = 250.
    const auto level = [steps](int i) { return 10 + i * 240 / (steps - 1); };
    const QImage src = MakeImage(row.from.width(), row.from.height(), [&](int x, int y) {
      const int v = level(row.along_x ? x : y);
      // Red and blue rise while green falls, so the checks test monotony in both directions.
      return qRgb(v, 255 - v, v / 2);
    });
    const QImage out = platform::ResampleLinearLight(src, row.to.width(), row.to.height());
    ExpectOpaqueRgb32(out, row.to);
    const int along = row.along_x ? out.width() : out.height();
    const int across = row.along_x ? out.height() : out.width();
    for (int j = 0; j < across; ++j) {
      const auto at = [&](int i) { return row.along_x ? out.pixel(i, j) : out.pixel(j, i); };
      EXPECT_EQ(qRed(at(0)), level(0));
      // By the model's weights, the outer result pixels lie beyond the first and last source
      // centres, where both taps fall on the edge pixel, so the ends must equal the end levels
      // exactly.
      EXPECT_EQ(qRed(at(along - 1)), level(steps - 1));
      for (int i = 1; i < along; ++i) {
        ASSERT_LE(qRed(at(i - 1)), qRed(at(i))) << i;
        ASSERT_GE(qGreen(at(i - 1)), qGreen(at(i))) << i;
        ASSERT_LE(qBlue(at(i - 1)), qBlue(at(i))) << i;
      }
    }
  }
}

TEST(ResampleLinearLight, EnlargingInterpolatesInLinearLight) {
  // Two pixels, 0 and 255, doubled: the destination centres lie at a quarter
  // and three quarters between them, or beyond the first and last centre.
  const QImage src = MakeImage(2, 1, [](int x, int) { return x ? qRgb(255, 255, 255) : qRgb(0, 0, 0); });
  const QImage out = platform::ResampleLinearLight(src, 4, 1);
  ExpectOpaqueRgb32(out, QSize(4, 1));
  // The model gives centres at -0.25, 0.25, 0.75 and 1.25 in source pixels; the middle two are
  // 0.25 and 0.75 linear, which encode to 136 and 224.
  const int expected[] = {0, EncodeReference(0.25), EncodeReference(0.75), 255};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(qRed(out.pixel(x, 0)), expected[x]) << x;
}

// --- Against a direct model --------------------------------------------------

// The weights of one axis, worked out with floating positions: the covered
// part of each source pixel when shrinking, the two nearest centres when
// growing.
std::vector<std::vector<std::pair<int, double>>> ModelWeights(int src, int dst) {
  std::vector<std::vector<std::pair<int, double>>> taps(static_cast<std::size_t>(dst));
  // Source pixels per result pixel, below 1 when growing.
  const double scale = static_cast<double>(src) / dst;
  for (int i = 0; i < dst; ++i) {
    auto& t = taps[static_cast<std::size_t>(i)];
    if (src == dst) {
      t.emplace_back(i, 1.0);
    } else if (dst < src) {
      const double a = i * scale;
      // Result pixel i covers [a, b) in source coordinates; for 3 to 2 the scale is 1.5, so pixel
      // 0 takes 1 / 1.5 of pixel 0 and 0.5 / 1.5 of pixel 1.
      const double b = (i + 1) * scale;
      // Checking j < src keeps floating error in (i + 1) * scale from adding a pixel past the end.
      for (int j = static_cast<int>(std::floor(a)); j < static_cast<int>(std::ceil(b)) && j < src; ++j) {
        const double covered = std::min(b, j + 1.0) - std::max(a, static_cast<double>(j));
        // Slivers from floating error at the span's ends are dropped, which keeps zero-weight taps
        // out.
        if (covered > 1e-9) t.emplace_back(j, covered / scale);
      }
    } else {
      // Maps the result pixel's centre into source coordinates, where centres lie at j + 0.5; f is
      // the share of the next centre.
      const double u = (i + 0.5) * scale - 0.5;
      const int j = static_cast<int>(std::floor(u));
      const double f = u - j;
      t.emplace_back(std::clamp(j, 0, src - 1), 1.0 - f);
      // Clamping at the edges can point both taps at one pixel, whose weights then sum to 1.
      t.emplace_back(std::clamp(j + 1, 0, src - 1), f);
    }
  }
  return taps;
}

class ResampleModel : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ResampleModel, AgreesWithADirectComputation) {
  const SizeCase& row = GetParam();
  const QImage src = NoiseImage(row.from.width(), row.from.height(), 3);
  const QImage out = platform::ResampleLinearLight(src, row.to.width(), row.to.height());
  ExpectOpaqueRgb32(out, row.to);

  const auto wx = ModelWeights(row.from.width(), row.to.width());
  const auto wy = ModelWeights(row.from.height(), row.to.height());
  int differing = 0;
  int total = 0;
  for (int y = 0; y < row.to.height(); ++y) {
    for (int x = 0; x < row.to.width(); ++x) {
      double sum[3] = {0.0, 0.0, 0.0};
      for (const auto& [sy, vy] : wy[static_cast<std::size_t>(y)]) {
        const uchar* line = src.constScanLine(sy);
        for (const auto& [sx, vx] : wx[static_cast<std::size_t>(x)]) {
          // The two-axis weight is the product of the two axis weights, since the model is
          // separable.
          for (int c = 0; c < 3; ++c) sum[c] += vy * vx * Decode(line[4 * sx + c]);
        }
      }
      const uchar* got = out.constScanLine(y) + 4 * x;
      for (int c = 0; c < 3; ++c) {
        const int expected = EncodeReference(sum[c]);
        // One off is allowed for float against double; anything more fails at once.
        ASSERT_LE(std::abs(got[c] - expected), 1) << "pixel " << x << "," << y << " channel " << c;
        differing += got[c] != expected;
        ++total;
      }
    }
  }
  // Float against double sums: only values within a hair of a rounding step
  // may come out one lower or higher.
  EXPECT_LE(differing, total / 10000 + 5) << "of " << total;
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ResampleModel,
    ::testing::Values(SizeCase{"Halve", {64, 48}, {32, 24}}, SizeCase{"Thumbnail", {526, 389}, {16, 11}},
                      SizeCase{"Odd1023To511", {1023, 67}, {511, 33}}, SizeCase{"ToOnePixel", {300, 200}, {1, 1}},
                      SizeCase{"Enlarge", {30, 20}, {700, 500}}, SizeCase{"ShrinkXGrowY", {500, 30}, {120, 170}},
                      SizeCase{"GrowXShrinkY", {13, 700}, {160, 90}}, SizeCase{"OnlyOneAxis", {200, 150}, {200, 61}},
                      SizeCase{"ManyBands", {1200, 900}, {1100, 450}},
                      SizeCase{"FewTallRows", {1024, 2000}, {1000, 12}},
                      SizeCase{"TallToOneRow", {257, 4100}, {257, 1}},
                      SizeCase{"WideTallRows", {1500, 3000}, {1400, 2}}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

// --- Extreme proportions ----------------------------------------------------

// A picture one pixel wide (or high) and very long, of noise.
QImage NoiseLine(int w, int h, std::uint32_t seed) {
  // Writes pixel words straight into scanlines, faster than setPixel for million-pixel lines; the
  // draw order matches NoiseImage, so equal seeds give equal pictures.
  Noise noise(seed);
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const int r = noise.Byte();
      const int g = noise.Byte();
      const int b = noise.Byte();
      row[x] = qRgb(r, g, b);
    }
  }
  return img;
}

TEST(ResampleLinearLight, ALongLineStretchedToASquareAveragesItsSpans) {
  // The line's axis shrinks (each result row or column the mean of about
  // 977 pixels), the other grows from one pixel, so every result row (or
  // column) is uniform.
  const struct {
    const char* name;
    bool column;  // one pixel wide and tall; otherwise one pixel high and wide
  } rows[] = {{"one column", true}, {"one row", false}};
  constexpr int kLength = 1000000;
  constexpr int kSide = 1024;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const QImage src = row.column ? NoiseLine(1, kLength, 9) : NoiseLine(kLength, 1, 9);
    const QImage out = platform::ResampleLinearLight(src, kSide, kSide);
    ExpectOpaqueRgb32(out, QSize(kSide, kSide));
    // Weights are needed only along the line: across it the single source pixel always has total
    // weight 1.
    const auto weights = ModelWeights(kLength, kSide);
    int differing = 0;
    for (int i = 0; i < kSide; ++i) {
      double sum[3] = {0.0, 0.0, 0.0};
      for (const auto& [j, w] : weights[static_cast<std::size_t>(i)]) {
        const QRgb p = row.column ? src.pixel(0, j) : src.pixel(j, 0);
        // Sums in blue, green, red order, the same order used for `got`, so the channel indices
        // match.
        sum[0] += w * Decode(qBlue(p));
        sum[1] += w * Decode(qGreen(p));
        sum[2] += w * Decode(qRed(p));
      }
      const QRgb first = row.column ? out.pixel(0, i) : out.pixel(i, 0);
      const int got[3] = {qBlue(first), qGreen(first), qRed(first)};
      for (int c = 0; c < 3; ++c) {
        ASSERT_LE(std::abs(got[c] - EncodeReference(sum[c])), 1) << i << " channel " << c;
        differing += got[c] != EncodeReference(sum[c]);
      }
      for (int k = 1; k < kSide; ++k) {
        ASSERT_EQ(row.column ? out.pixel(k, i) : out.pixel(i, k), first) << i << ", " << k;
      }
    }
    // At most 5 off-by-one values among the 3072 channel values of each line.
    EXPECT_LE(differing, 5);
  }
}

// Counts the steps of the stretches made while it lives.
class StepCounter {
 public:
  StepCounter() {
    // The observer adds each reported count; the lambda captures this, which is why copying is
    // deleted below.
    previous_ = platform::SetResampleStepObserver([this](std::int64_t steps) { steps_ += steps; });
  }
  // Puts back the previous observer, so no observer outlives the counter.
  ~StepCounter() { platform::SetResampleStepObserver(previous_); }
  StepCounter(const StepCounter&) = delete;
  StepCounter& operator=(const StepCounter&) = delete;
  std::int64_t steps() const { return steps_; }

 private:
  std::int64_t steps_ = 0;
  platform::ResampleStepObserver previous_;
};

class ResampleCost : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ResampleCost, GrowsWithTheSourceAndResultPixelsOnly) {
  // Whatever the proportions, a stretch takes at most a few steps per
  // source and per result pixel: not the source's height times the
  // result's width, nor its width times the result's height.
  const SizeCase& row = GetParam();
  // Uniform, so the result's content is known and only the cost varies between cases.
  const QImage src = Uniform(row.from.width(), row.from.height(), 77);
  StepCounter counter;
  const QImage out = platform::ResampleLinearLight(src, row.to.width(), row.to.height());
  ExpectOpaqueRgb32(out, row.to);
  // The last pixel must be filled, so the whole result was made and not stopped early.
  EXPECT_EQ(out.pixel(row.to.width() - 1, row.to.height() - 1), qRgb(77, 77, 77));
  const std::int64_t pixels = std::int64_t{row.from.width()} * row.from.height() +
                              std::int64_t{row.to.width()} * row.to.height();
  EXPECT_GT(counter.steps(), 0);
  // For OneColumnToSquare the limit is 6 * 2048576 = 12291456 steps, against the 1024000000 of
  // multiplying the source height by the result width.
  EXPECT_LE(counter.steps(), 6 * pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ResampleCost,
    ::testing::Values(SizeCase{"OneColumnToSquare", {1, 1000000}, {1024, 1024}},
                      SizeCase{"OneRowToSquare", {1000000, 1}, {1024, 1024}},
                      SizeCase{"NarrowToSquare", {30, 300000}, {1024, 1024}},
                      SizeCase{"FlatToSquare", {300000, 30}, {1024, 1024}},
                      SizeCase{"TallToWideStrip", {40, 50000}, {2048, 30}},
                      SizeCase{"WideToTallStrip", {50000, 40}, {30, 2048}},
                      SizeCase{"Halve", {2048, 2048}, {1024, 1024}},
                      SizeCase{"ToOnePixel", {2048, 2048}, {1, 1}},
                      SizeCase{"Enlarge", {300, 200}, {2048, 2048}},
                      SizeCase{"ShrinkXGrowY", {3000, 20}, {1024, 1024}}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

// --- Threads -----------------------------------------------------------------

// Stretches whose work the threads share in each of the ways it can be
// split.
struct ThreadCase {
  const char* name;
  QImage src;
  QSize to;
};

// The pictures are built on each call; both thread tests use the same cases.
std::vector<ThreadCase> ThreadCases() {
  const QImage src = NoiseImage(700, 530, 5);
  const QImage tall = NoiseImage(1500, 3000, 6);
  const QImage narrow = NoiseImage(40, 6000, 8);
  return {
      {"shrink", src, {311, 97}},    {"enlarge", src, {1500, 1100}}, {"mixed", src, {1024, 200}},
      {"same size", src, {700, 530}}, {"one pixel", src, {1, 1}},    {"few tall rows", tall, {1400, 12}},
      {"very tall rows", tall, {1400, 2}},
      {"widen while shrinking down", narrow, {900, 50}},
      {"widen into one row", narrow, {500, 1}},
      {"halve by whole ratios", src, {350, 265}},
      {"whole ratios, tall rows summed in parts", tall, {500, 2}},
      {"whole ratios to one pixel", tall, {1, 1}},
  };
}

TEST(ResampleLinearLight, ThreadCountDoesNotChangeTheBytes) {
  // The worker count is process-wide: it is saved here and set back before the checks run.
  const int threads = platform::WorkerCount();
  for (const auto& row : ThreadCases()) {
    SCOPED_TRACE(row.name);
    platform::SetWorkerCount(1);
    const QImage one = platform::ResampleLinearLight(row.src, row.to.width(), row.to.height());
    platform::SetWorkerCount(std::max(threads, 4));
    const QImage many = platform::ResampleLinearLight(row.src, row.to.width(), row.to.height());
    // Three workers split most sizes unevenly, which tests the remainder handling.
    platform::SetWorkerCount(3);
    const QImage three = platform::ResampleLinearLight(row.src, row.to.width(), row.to.height());
    platform::SetWorkerCount(threads);
    ExpectOpaqueRgb32(one, row.to);
    EXPECT_EQ(many, one);
    EXPECT_EQ(three, one);
  }
}

// Threads that cannot be started leave their share to the others, which
// still each use scratch memory of their own.
TEST(ResampleLinearLight, ThreadsThatCannotStartDoNotChangeTheBytes) {
  const int threads = platform::WorkerCount();
  for (const auto& row : ThreadCases()) {
    SCOPED_TRACE(row.name);
    platform::SetWorkerCount(1);
    const QImage one = platform::ResampleLinearLight(row.src, row.to.width(), row.to.height());
    platform::SetWorkerCount(8);
    platform::SetFreeProcessorsForTests(8);  // every helper that runs is woken at once
    // Tries 0, 1 and 3 started helpers; the trace text counts 8 workers as 7 helpers.
    for (int started : {0, 1, 3}) {
      SCOPED_TRACE(std::to_string(started) + " of 7 helpers started");
      platform::LimitThreadStartsForTests(started);
      EXPECT_EQ(platform::ResampleLinearLight(row.src, row.to.width(), row.to.height()), one);
      // A second stretch must also be right after some starts failed.
      EXPECT_EQ(platform::ResampleLinearLight(row.src, row.to.width(), row.to.height()), one) << "a later stretch";
    }
    // Clears both hooks and restores the count, so later tests see normal thread starts.
    platform::LimitThreadStartsForTests(std::nullopt);
    platform::SetFreeProcessorsForTests(std::nullopt);
    platform::SetWorkerCount(threads);
  }
}

// --- Whole ratios ------------------------------------------------------------

// True when `got` is the encoding of `lin`, or one off it where `lin` lies
// within a millionth (relative) of the rounding step between the two, where
// the rounding of the fixed-point values and of the float mean may tip it
// either way.
bool RoundsTo(int got, double lin) {
  const int expected = EncodeReference(lin);
  if (got == expected) return true;
  if (std::abs(got - expected) != 1) return false;
  // The linear value of the half-step between the two bytes; for 185 against 186 it is (185.5 /
  // 255)^2.2.
  const double step = std::pow((std::max(got, expected) - 0.5) / 255.0, kGamma);
  return std::abs(lin - step) <= 1e-6 * step;
}

// Checks every pixel of `out` against the mean, in double, of the block of
// `src` that it covers.
void ExpectBoxMeans(const QImage& src, const QImage& out) {
  // Whole ratios are assumed: out's sides must divide src's, and each result pixel covers a kx by
  // ky block.
  const int kx = src.width() / out.width();
  const int ky = src.height() / out.height();
  for (int y = 0; y < out.height(); ++y) {
    for (int x = 0; x < out.width(); ++x) {
      double sum[3] = {0.0, 0.0, 0.0};
      for (int sy = y * ky; sy < (y + 1) * ky; ++sy) {
        const uchar* line = src.constScanLine(sy);
        for (int sx = x * kx; sx < (x + 1) * kx; ++sx) {
          for (int c = 0; c < 3; ++c) sum[c] += Decode(line[4 * sx + c]);
        }
      }
      const uchar* got = out.constScanLine(y) + 4 * x;
      for (int c = 0; c < 3; ++c) {
        // The double mean of the block, the reference the fixed-point result must round to.
        const double mean = sum[c] / (static_cast<double>(kx) * ky);
        ASSERT_TRUE(RoundsTo(got[c], mean)) << "pixel " << x << "," << y << " channel " << c << ": " << int{got[c]}
                                            << " for a mean of " << mean;
      }
    }
  }
}

class ResampleBox : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ResampleBox, EachPixelIsTheLinearMeanOfItsBlock) {
  const SizeCase& row = GetParam();
  const QImage src = NoiseImage(row.from.width(), row.from.height(), 21);
  const QImage out = platform::ResampleLinearLight(src, row.to.width(), row.to.height());
  ExpectOpaqueRgb32(out, row.to);
  ExpectBoxMeans(src, out);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ResampleBox,
    ::testing::Values(SizeCase{"Halve", {64, 48}, {32, 24}}, SizeCase{"Thirds", {90, 60}, {30, 20}},
                      SizeCase{"DifferentRatios", {64, 48}, {16, 24}}, SizeCase{"OneAxisKept", {200, 150}, {200, 75}},
                      SizeCase{"To8x8", {64, 64}, {8, 8}}, SizeCase{"To1x1", {64, 64}, {1, 1}},
                      SizeCase{"LargeTo1x1", {300, 200}, {1, 1}},
                      SizeCase{"TallRowsInParts", {257, 4100}, {257, 2}}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

TEST(ResampleLinearLight, WholeRatiosApplyUpToTheLargestPictureWithoutOverflow) {
  // Up to 2^31 source pixels (a sum of that many 32-bit fixed-point values
  // stays below 2^63); larger pictures take the float stretch.
  const struct {
    const char* name;
    QSize from;
    QSize to;
    bool whole;
  } rows[] = {
      {"halve", {2048, 2048}, {1024, 1024}, true},
      {"to one pixel", {2048, 2048}, {1, 1}, true},
      {"one side kept", {2048, 100}, {2048, 50}, true},
      {"same size", {2048, 2048}, {2048, 2048}, false},
      {"a side that does not divide", {1023, 1023}, {511, 511}, false},
      {"one side does not divide", {2048, 100}, {1024, 3}, false},
      {"growing", {100, 100}, {200, 50}, false},
      {"no size", {100, 100}, {0, 0}, false},
      {"the largest picture", {65536, 32768}, {1, 1}, true},
      {"a pixel row more", {65536, 32769}, {1, 1}, false},
      {"largest square side of the general path", {11585, 11585}, {1, 1}, true},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(platform::IsWholeRatioShrink(row.from, row.to), row.whole) << row.name;
  }
}

// --- Several sizes in one pass ----------------------------------------------

struct LevelsCase {
  const char* name;
  QSize from;
  std::vector<QSize> sizes;
  std::vector<bool> made;  // per size: made in the pass, or left null
};

void PrintTo(const LevelsCase& c, std::ostream* os) { *os << c.name; }

// The sizes of a mip chain: halvings, rounding down, a side stopping at 1.
std::vector<QSize> Halvings(QSize from) {
  // For 256 x 256 this gives 9 sizes, from 256 down to 1; 2048 x 100 gives 12, its height stopping
  // at 1 from 32 x 1 on.
  std::vector<QSize> sizes{from};
  while (sizes.back() != QSize(1, 1)) {
    sizes.emplace_back(std::max(1, sizes.back().width() / 2), std::max(1, sizes.back().height() / 2));
  }
  return sizes;
}

// The first size (the source's own) left null, all others made.
std::vector<bool> AllButTheFirst(std::size_t count) {
  // count must equal the number of sizes, for example 9 for Halvings({256, 256}).
  std::vector<bool> made(count, true);
  made[0] = false;
  return made;
}

class ResampleLevels : public ::testing::TestWithParam<LevelsCase> {};

TEST_P(ResampleLevels, EachSizeMadeIsTheWholeSourceStretchedOnItsOwn) {
  const LevelsCase& row = GetParam();
  ASSERT_EQ(row.sizes.size(), row.made.size());
  // NoiseLine is used only for speed; any picture would serve.
  const QImage src = NoiseLine(row.from.width(), row.from.height(), 23);
  const std::vector<QImage> levels = platform::ResampleLinearLightLevels(src, row.sizes);
  ASSERT_EQ(levels.size(), row.sizes.size());
  for (std::size_t i = 0; i < levels.size(); ++i) {
    SCOPED_TRACE(Describe(row.sizes[i]));
    if (!row.made[i]) {
      // A size that is not made must come back null.
      EXPECT_TRUE(levels[i].isNull());
      continue;
    }
    ExpectOpaqueRgb32(levels[i], row.sizes[i]);
    // Each made level must equal, byte for byte, a stretch of the whole source to that size alone.
    EXPECT_EQ(levels[i], platform::ResampleLinearLight(src, row.sizes[i].width(), row.sizes[i].height()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ResampleLevels,
    ::testing::Values(
        LevelsCase{"Halvings256", {256, 256}, Halvings({256, 256}), AllButTheFirst(9)},
        // Threads share the rows of the 16 x 16 level; the smaller levels
        // are made from its sums.
        LevelsCase{"Halvings1024", {1024, 1024}, Halvings({1024, 1024}), AllButTheFirst(11)},
        LevelsCase{"Halvings2048", {2048, 2048}, Halvings({2048, 2048}), AllButTheFirst(12)},
        LevelsCase{"WideStrip2048x100",
                   {2048, 100},
                   Halvings({2048, 100}),
                   {false, true, true, false, false, false, true, true, true, true, true, true}},
        // 1023 = 3 x 11 x 31: 31 and 1 make a chain, 3 does not divide 31.
        LevelsCase{"OddSides1023", {1023, 1023}, Halvings({1023, 1023}),
                   {false, false, false, false, false, true, false, false, false, true}},
        // Only 1 x 1 divides: made from rows summed in parts.
        LevelsCase{"PrimeSides1021", {1021, 1021}, Halvings({1021, 1021}),
                   {false, false, false, false, false, false, false, false, false, true}},
        // 3 x 8 divides the source but not 31 x 64, the larger size taken.
        LevelsCase{"NotAChain1023x2048",
                   {1023, 2048},
                   Halvings({1023, 2048}),
                   {false, false, false, false, false, true, false, false, false, true, true, true}},
        LevelsCase{"AnyOrderAndRepeats",
                   {64, 64},
                   {{1, 1}, {16, 16}, {16, 16}, {32, 32}, {64, 64}, {128, 128}, {48, 48}, {8, 4}},
                   {true, true, true, true, false, false, false, true}}),
    [](const ::testing::TestParamInfo<LevelsCase>& info) { return std::string(info.param.name); });

TEST(ResampleLinearLightLevels, ThreadCountDoesNotChangeTheBytes) {
  const QImage src = NoiseLine(1024, 768, 24);
  const std::vector<QSize> sizes = Halvings(src.size());
  const int threads = platform::WorkerCount();
  platform::SetWorkerCount(1);
  const std::vector<QImage> one = platform::ResampleLinearLightLevels(src, sizes);
  platform::SetWorkerCount(std::max(threads, 4));
  const std::vector<QImage> many = platform::ResampleLinearLightLevels(src, sizes);
  platform::SetWorkerCount(3);
  const std::vector<QImage> three = platform::ResampleLinearLightLevels(src, sizes);
  platform::SetWorkerCount(threads);
  ASSERT_EQ(one.size(), sizes.size());
  // Starts at 1 because the first size is the source's own.
  for (std::size_t i = 1; i < sizes.size(); ++i) {
    SCOPED_TRACE(Describe(sizes[i]));
    ExpectOpaqueRgb32(one[i], sizes[i]);
    EXPECT_EQ(many[i], one[i]);
    EXPECT_EQ(three[i], one[i]);
  }
}

TEST(ResampleLinearLightLevels, AUniformPictureGivesUniformLevels) {
  const std::vector<QSize> sizes = Halvings({1024, 1024});
  for (const int value : {0, 1, 17, 128, 254, 255}) {
    SCOPED_TRACE(value);
    const std::vector<QImage> levels = platform::ResampleLinearLightLevels(Uniform(1024, 1024, value), sizes);
    for (std::size_t i = 1; i < sizes.size(); ++i) {
      QImage expected(sizes[i], QImage::Format_RGB32);
      expected.fill(qRgb(value, value, value));
      EXPECT_EQ(levels[i], expected) << Describe(sizes[i]);
    }
  }
}

TEST(ResampleLinearLightLevels, TheSmallestLevelsAreTheMeansOfTheirBlocks) {
  // 8 x 8 and 1 x 1 of a random picture: each pixel the mean, worked out in
  // double, of the 64 or 4096 source pixels it covers.
  const QImage src = NoiseImage(64, 64, 25);
  const std::vector<QImage> levels = platform::ResampleLinearLightLevels(src, Halvings(src.size()));
  // 64 x 64 gives sizes 64, 32, 16, 8, 4, 2 and 1, so index 3 is 8 x 8 and index 6 is 1 x 1.
  ASSERT_EQ(levels.size(), 7u);
  ExpectOpaqueRgb32(levels[3], QSize(8, 8));
  ExpectBoxMeans(src, levels[3]);
  ExpectOpaqueRgb32(levels[6], QSize(1, 1));
  ExpectBoxMeans(src, levels[6]);
}

TEST(ResampleLinearLightLevels, ASourceInAnotherFormatIsReadAsItsOpaqueColours) {
  const QImage rgb = NoiseImage(32, 16, 26);
  const std::vector<QSize> sizes = Halvings(rgb.size());
  const std::vector<QImage> expected = platform::ResampleLinearLightLevels(rgb, sizes);
  const std::vector<QImage> levels =
      platform::ResampleLinearLightLevels(rgb.convertToFormat(QImage::Format_RGB888), sizes);
  ASSERT_EQ(levels.size(), sizes.size());
  for (std::size_t i = 1; i < sizes.size(); ++i) EXPECT_EQ(levels[i], expected[i]) << Describe(sizes[i]);
}

TEST(ResampleLinearLightLevels, MemoryRunningOutLeavesEveryLevelNull) {
  const QImage src = NoiseImage(64, 64, 27).convertToFormat(QImage::Format_RGB888);  // converted: one request more
  const std::vector<QSize> sizes = Halvings(src.size());
  platform::GrantAllMemoryRequests();
  const std::vector<QImage> good = platform::ResampleLinearLightLevels(src, sizes);
  const std::int64_t requests = platform::MemoryRequestsMade();
  // The conversion adds a request, so at least 3 are expected here.
  ASSERT_GE(requests, 3);
  for (std::int64_t granted = 0; granted < requests; ++granted) {
    platform::RefuseMemoryRequestsAfter(granted);
    const std::vector<QImage> levels = platform::ResampleLinearLightLevels(src, sizes);
    platform::GrantAllMemoryRequests();
    ASSERT_EQ(levels.size(), sizes.size());
    // Every level must be null, never a partial set.
    for (const QImage& level : levels) EXPECT_TRUE(level.isNull()) << granted << " of " << requests << " granted";
  }
  platform::RefuseMemoryRequestsAfter(requests);
  const std::vector<QImage> levels = platform::ResampleLinearLightLevels(src, sizes);
  platform::GrantAllMemoryRequests();
  // With exactly the counted grants, the result equals the unrestricted one.
  EXPECT_EQ(levels, good);
}

TEST(ResampleLinearLightLevels, ANullSourceMakesNothing) {
  // A null source still gives one entry for each requested size, each null.
  const std::vector<QImage> levels = platform::ResampleLinearLightLevels(QImage(), {{2, 2}, {1, 1}});
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_TRUE(levels[0].isNull());
  EXPECT_TRUE(levels[1].isNull());
}

}  // namespace
