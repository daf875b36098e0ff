#include "texture/dxt/colour_block.h"

#include <squish.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench/sample_picture.h"
#include "texture/dxt/card_decoders.h"

namespace {

using Rgb48 = std::array<std::uint8_t, 48>;
using Block = std::array<std::uint8_t, 8>;

Rgb48 OneColour(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  Rgb48 px{};
  for (std::size_t i = 0; i < 16; ++i) {
    px[3 * i] = r;
    px[3 * i + 1] = g;
    px[3 * i + 2] = b;
  }
  return px;
}

Block Encode(const Rgb48& px) {
  Block out{};
  dxt::EncodeColourBlock(px.data(), out.data());
  return out;
}

// libsquish's cluster fit of the same pixels: the colour half of its DXT5
// block.
Block ClusterFit(const Rgb48& px) {
  std::array<squish::u8, 64> rgba{};
  for (std::size_t i = 0; i < 16; ++i) {
    rgba[4 * i] = px[3 * i];
    rgba[4 * i + 1] = px[3 * i + 1];
    rgba[4 * i + 2] = px[3 * i + 2];
    rgba[4 * i + 3] = 255;
  }
  std::array<std::uint8_t, 16> block{};
  squish::CompressMasked(rgba.data(), 0xFFFF, block.data(), squish::kDxt5 | squish::kColourClusterFit);
  Block colour{};
  std::copy(block.begin() + 8, block.end(), colour.begin());
  return colour;
}

// The squared error of `colour` as libsquish decodes it: as the colour half
// of a DXT5 block, or as a DXT1 block.
std::int32_t DecodedError(const Rgb48& px, const Block& colour, int format) {
  std::array<std::uint8_t, 16> block{};
  std::copy(colour.begin(), colour.end(), format == squish::kDxt5 ? block.begin() + 8 : block.begin());
  std::array<squish::u8, 64> rgba{};
  squish::Decompress(rgba.data(), block.data(), format);
  std::int32_t error = 0;
  for (std::size_t i = 0; i < 16; ++i) {
    for (std::size_t c = 0; c < 3; ++c) {
      const int d = px[3 * i + c] - rgba[4 * i + c];
      error += d * d;
    }
  }
  return error;
}

// The error the fit weighs: the mean over the six decoders.
double MeanError(const Rgb48& px, const Block& block) {
  double sum = 0;
  for (const dxt::CardDecoder d : dxt::kCardDecoders) sum += dxt::ColourBlockError(px.data(), block.data(), d);
  return sum / static_cast<double>(dxt::kCardDecoders.size());
}

// Blocks of one kind, made from a fixed seed.
struct Kind {
  std::string name;
  std::vector<Rgb48> blocks;
};

void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }

// Blocks of many kinds: noise over the whole range, noise around a colour,
// two colours, a gradient with noise, and the tiles of a photograph-like
// picture.
std::vector<Kind> Fixture() {
  std::mt19937 random(20261213);
  const auto byte = [&random](int lo, int hi) {
    return static_cast<std::uint8_t>(lo + static_cast<int>(random() % static_cast<unsigned>(hi - lo + 1)));
  };
  constexpr int kBlocks = 300;
  std::vector<Kind> kinds;
  kinds.push_back({"Noise", {}});
  for (int n = 0; n < kBlocks; ++n) {
    Rgb48 px{};
    for (auto& v : px) v = byte(0, 255);
    kinds.back().blocks.push_back(px);
  }
  kinds.push_back({"NoiseAroundAColour", {}});
  for (int n = 0; n < kBlocks; ++n) {
    const int r = byte(20, 235), g = byte(20, 235), b = byte(20, 235);
    Rgb48 px{};
    for (std::size_t i = 0; i < 16; ++i) {
      px[3 * i] = byte(r - 20, r + 20);
      px[3 * i + 1] = byte(g - 20, g + 20);
      px[3 * i + 2] = byte(b - 20, b + 20);
    }
    kinds.back().blocks.push_back(px);
  }
  kinds.push_back({"TwoColours", {}});
  for (int n = 0; n < kBlocks; ++n) {
    std::array<std::uint8_t, 6> two{};
    for (auto& v : two) v = byte(0, 255);
    Rgb48 px{};
    for (std::size_t i = 0; i < 16; ++i) {
      const std::size_t which = random() % 2 == 0 ? 0 : 3;
      for (std::size_t c = 0; c < 3; ++c) px[3 * i + c] = two[which + c];
    }
    kinds.back().blocks.push_back(px);
  }
  kinds.push_back({"GradientWithNoise", {}});
  for (int n = 0; n < kBlocks; ++n) {
    const int r = byte(0, 200), g = byte(0, 200), b = byte(0, 200);
    const int step = byte(0, 12);
    Rgb48 px{};
    for (int i = 0; i < 16; ++i) {
      const int along = (i % 4 + i / 4) * step;
      px[3 * i] = static_cast<std::uint8_t>(std::min(255, r + along + byte(0, 6)));
      px[3 * i + 1] = static_cast<std::uint8_t>(std::min(255, g + along / 2 + byte(0, 6)));
      px[3 * i + 2] = static_cast<std::uint8_t>(std::min(255, b + byte(0, 6)));
    }
    kinds.back().blocks.push_back(px);
  }
  kinds.push_back({"Photograph", {}});
  const QImage photo = orvanel::MakeSamplePicture(128, 96);
  for (int by = 0; by < photo.height(); by += 4) {
    for (int bx = 0; bx < photo.width(); bx += 4) {
      Rgb48 px{};
      for (int i = 0; i < 16; ++i) {
        const QRgb c = photo.pixel(bx + i % 4, by + i / 4);
        px[3 * i] = static_cast<std::uint8_t>(qRed(c));
        px[3 * i + 1] = static_cast<std::uint8_t>(qGreen(c));
        px[3 * i + 2] = static_cast<std::uint8_t>(qBlue(c));
      }
      kinds.back().blocks.push_back(px);
    }
  }
  return kinds;
}

std::vector<Rgb48> AllBlocks() {
  std::vector<Rgb48> all;
  for (const Kind& k : Fixture()) all.insert(all.end(), k.blocks.begin(), k.blocks.end());
  return all;
}

TEST(ColourBlock, TruncatingErrorIsThatOfTheBlockAsLibsquishDecodesIt) {
  // Holds for DXT1 readers too: colour 0 above colour 1 keeps them in
  // four-colour mode, and equal colours come with every index 0.
  std::vector<Rgb48> blocks = AllBlocks();
  for (int v = 0; v < 256; v += 15) blocks.push_back(OneColour(static_cast<std::uint8_t>(v), 0, 255));
  for (const Rgb48& px : blocks) {
    const Block ours = Encode(px);
    const double error = dxt::ColourBlockError(px.data(), ours.data(), dxt::CardDecoder::kTruncating);
    ASSERT_EQ(error, DecodedError(px, ours, squish::kDxt5));
    ASSERT_EQ(error, DecodedError(px, ours, squish::kDxt1));
  }
}

TEST(ColourBlock, OneColourAtLeastAsCloseAsLibsquishOverTheDecoders) {
  // libsquish fits a single colour from tables of its own, made for the
  // truncating decoder; over the six decoders every grey and a spread of
  // colours must come out at least as close.
  std::vector<Rgb48> blocks;
  for (int v = 0; v < 256; ++v) {
    const auto c = static_cast<std::uint8_t>(v);
    blocks.push_back(OneColour(c, c, c));
  }
  std::mt19937 random(7);
  for (int n = 0; n < 500; ++n) {
    blocks.push_back(OneColour(static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                               static_cast<std::uint8_t>(random())));
  }
  for (const Rgb48& px : blocks) {
    EXPECT_LE(MeanError(px, Encode(px)), MeanError(px, ClusterFit(px)))
        << int{px[0]} << "," << int{px[1]} << "," << int{px[2]};
  }
}

TEST(ColourBlock, OneColourExactWhereAnEndpointOrEveryDecoderReachesIt) {
  // Values that a grid value widens to exactly, and values that entry 2 of
  // some pair gives under all six decoders alike, come back without loss
  // under every decoder.
  const auto widen5 = [](int v) { return (v << 3) | (v >> 2); };
  for (int v = 0; v < 32; ++v) {
    const auto c = static_cast<std::uint8_t>(widen5(v));
    const Rgb48 px = OneColour(c, 0, c);
    for (const dxt::CardDecoder d : dxt::kCardDecoders) {
      EXPECT_EQ(dxt::ColourBlockError(px.data(), Encode(px).data(), d), 0.0) << v << " " << dxt::CardDecoderName(d);
    }
  }
  // 148 in red and blue: entry 2 of 15 and 24 (widened 123 and 198) is
  // (246 + 198) / 3 = 148 exactly; AMD (5289 + 4158 + 32) >> 6 = 148, Intel
  // (21033 + 16830 + 128) >> 8 = 148, NVIDIA 22 * (30 + 24) / 8 = 148.
  const Rgb48 px = OneColour(148, 0, 148);
  for (const dxt::CardDecoder d : dxt::kCardDecoders) {
    EXPECT_EQ(dxt::ColourBlockError(px.data(), Encode(px).data(), d), 0.0) << dxt::CardDecoderName(d);
  }
}

struct GridCase {
  std::string name;
  std::array<int, 3> c0, c1;  // 5:6:5 values
  std::array<int, 16> index;
};

void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

class GridColours : public testing::TestWithParam<GridCase> {};

// The block the case's endpoints and indices make.
Block GridBlock(const GridCase& c) {
  const auto pack = [](const std::array<int, 3>& e) { return (e[0] << 11) | (e[1] << 5) | e[2]; };
  const int c0 = pack(c.c0);
  const int c1 = pack(c.c1);
  Block block = {static_cast<std::uint8_t>(c0 & 0xFF), static_cast<std::uint8_t>(c0 >> 8),
                 static_cast<std::uint8_t>(c1 & 0xFF), static_cast<std::uint8_t>(c1 >> 8)};
  for (std::size_t i = 0; i < 16; ++i) block[4 + i / 4] |= static_cast<std::uint8_t>(c.index[i] << (2 * (i % 4)));
  return block;
}

TEST_P(GridColours, ComeBackAtLeastAsCloseAsTheirOwnBlock) {
  // A block drawn from one palette as the truncating decoder makes it: the
  // fit comes at least as close over the decoders as the block it was drawn
  // from, and exactly where the pixels take only the endpoints.
  const GridCase& c = GetParam();
  const Block source = GridBlock(c);
  std::array<std::array<double, 3>, 16> decoded{};
  dxt::DecodeCardColourBlock(source.data(), dxt::CardDecoder::kTruncating, decoded);
  Rgb48 px{};
  for (std::size_t i = 0; i < 48; ++i) px[i] = static_cast<std::uint8_t>(decoded[i / 3][i % 3]);
  const Block ours = Encode(px);
  EXPECT_LE(MeanError(px, ours), MeanError(px, source));
  if (std::all_of(c.index.begin(), c.index.end(), [](int i) { return i < 2; })) {
    for (const dxt::CardDecoder d : dxt::kCardDecoders) {
      EXPECT_EQ(dxt::ColourBlockError(px.data(), ours.data(), d), 0.0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GridColours,
    testing::Values(
        GridCase{"TwoEnds", {31, 63, 31}, {0, 0, 0}, {0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0}},
        GridCase{"AllFour", {20, 40, 3}, {2, 9, 30}, {0, 1, 2, 3, 3, 2, 1, 0, 0, 0, 2, 2, 1, 1, 3, 3}},
        GridCase{"MiddleOnly", {25, 50, 25}, {5, 10, 5}, {2, 3, 2, 3, 3, 2, 3, 2, 2, 2, 3, 3, 2, 3, 3, 2}},
        GridCase{"NearlyEqualEnds", {16, 32, 16}, {16, 33, 16}, {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}}),
    [](const auto& info) { return info.param.name; });

class AgainstClusterFit : public testing::TestWithParam<Kind> {};

TEST_P(AgainstClusterFit, LowerErrorInAllAndNeverMuchWorseInABlock) {
  // Block by block the fit may lose a little to libsquish's cluster fit
  // where the two order the colours differently, never by more than a
  // fixed bound; over each kind of block it wins, under every decoder.
  std::array<double, dxt::kCardDecoders.size()> ours_total{}, theirs_total{};
  for (const Rgb48& px : GetParam().blocks) {
    const Block ours = Encode(px);
    const Block theirs = ClusterFit(px);
    EXPECT_LE(MeanError(px, ours), MeanError(px, theirs) * 1.25 + 160);
    for (std::size_t d = 0; d < dxt::kCardDecoders.size(); ++d) {
      ours_total[d] += dxt::ColourBlockError(px.data(), ours.data(), dxt::kCardDecoders[d]);
      theirs_total[d] += dxt::ColourBlockError(px.data(), theirs.data(), dxt::kCardDecoders[d]);
    }
  }
  for (std::size_t d = 0; d < dxt::kCardDecoders.size(); ++d) {
    EXPECT_LT(ours_total[d], theirs_total[d]) << dxt::CardDecoderName(dxt::kCardDecoders[d]);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, AgainstClusterFit, testing::ValuesIn(Fixture()),
                         [](const auto& info) { return info.param.name; });

TEST(ColourBlock, TwoCloseColoursAtLeastAsWellAsTheBlockOfEither) {
  // Colours one step apart: the block made for either colour alone, which
  // may reach it with a middle palette entry, is one the encoder must match.
  struct Case {
    std::array<std::uint8_t, 3> a, b;
    int pixels_of_b;
  };
  const std::vector<Case> cases = {
      {{252, 100, 161}, {252, 101, 161}, 1}, {{252, 100, 161}, {252, 101, 161}, 2},
      {{4, 42, 91}, {4, 42, 92}, 3},         {{120, 33, 200}, {121, 33, 200}, 8},
      {{17, 230, 64}, {17, 230, 65}, 13},
  };
  for (const Case& c : cases) {
    Rgb48 px = OneColour(c.a[0], c.a[1], c.a[2]);
    for (int n = 0; n < c.pixels_of_b; ++n) {
      const std::size_t at = 3 * static_cast<std::size_t>((5 * n) % 16);  // spread over the block
      std::copy(c.b.begin(), c.b.end(), px.begin() + static_cast<std::ptrdiff_t>(at));
    }
    const double ours = MeanError(px, Encode(px));
    for (const auto& alone : {c.a, c.b}) {
      const Block block = Encode(OneColour(alone[0], alone[1], alone[2]));
      EXPECT_LE(ours, MeanError(px, block))
          << int{c.a[0]} << "," << int{c.a[1]} << "," << int{c.a[2]} << " with " << c.pixels_of_b << " of "
          << int{c.b[0]} << "," << int{c.b[1]} << "," << int{c.b[2]};
    }
  }
}

// The least error, under `decoder`, of a search of every split: the block's
// distinct colours ordered along their principal axis, every split of that
// order into four runs (entries 0, 2, 3, 1), each with its least-squares
// endpoints rounded to the grid, and every pixel on its nearest entry as
// `decoder` decodes it. Written plainly, in doubles.
double EverySplitError(const Rgb48& px, dxt::CardDecoder decoder) {
  std::vector<std::array<double, 3>> colours;
  std::vector<double> weight;
  for (std::size_t i = 0; i < 16; ++i) {
    const std::array<double, 3> c = {static_cast<double>(px[3 * i]), static_cast<double>(px[3 * i + 1]),
                                     static_cast<double>(px[3 * i + 2])};
    const auto at = std::find(colours.begin(), colours.end(), c);
    if (at == colours.end()) {
      colours.push_back(c);
      weight.push_back(1);
    } else {
      weight[static_cast<std::size_t>(at - colours.begin())] += 1;
    }
  }
  std::array<double, 3> mean{};
  for (std::size_t k = 0; k < colours.size(); ++k) {
    for (int c = 0; c < 3; ++c) mean[c] += weight[k] * colours[k][c] / 16;
  }
  std::array<std::array<double, 3>, 3> cov{};
  for (std::size_t k = 0; k < colours.size(); ++k) {
    for (int a = 0; a < 3; ++a) {
      for (int b = 0; b < 3; ++b) cov[a][b] += weight[k] * (colours[k][a] - mean[a]) * (colours[k][b] - mean[b]);
    }
  }
  std::array<double, 3> axis = {1, 1, 1};
  for (int it = 0; it < 64; ++it) {
    std::array<double, 3> next{};
    for (int a = 0; a < 3; ++a) next[a] = cov[a][0] * axis[0] + cov[a][1] * axis[1] + cov[a][2] * axis[2];
    const double norm = std::sqrt(next[0] * next[0] + next[1] * next[1] + next[2] * next[2]);
    if (norm == 0) break;
    for (int a = 0; a < 3; ++a) axis[a] = next[a] / norm;
  }
  std::vector<std::size_t> order(colours.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  const auto along = [&](std::size_t k) {
    return axis[0] * colours[k][0] + axis[1] * colours[k][1] + axis[2] * colours[k][2];
  };
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return along(a) < along(b); });

  const int n = static_cast<int>(order.size());
  double best = std::numeric_limits<double>::infinity();
  for (int i = 0; i <= n; ++i) {
    for (int j = i; j <= n; ++j) {
      for (int k = j; k <= n; ++k) {
        // Weight of endpoint 0 in each run: 1, 2/3, 1/3, 0.
        double aa = 0, ab = 0, bb = 0;
        std::array<double, 3> ax{}, bx{};
        for (int m = 0; m < n; ++m) {
          const double a = m < i ? 1.0 : m < j ? 2.0 / 3 : m < k ? 1.0 / 3 : 0.0;
          const double w = weight[order[m]];
          aa += w * a * a;
          ab += w * a * (1 - a);
          bb += w * (1 - a) * (1 - a);
          for (int c = 0; c < 3; ++c) {
            ax[c] += w * a * colours[order[m]][c];
            bx[c] += w * (1 - a) * colours[order[m]][c];
          }
        }
        const double det = aa * bb - ab * ab;
        if (std::abs(det) < 1e-9) continue;
        std::array<int, 3> e0{}, e1{};
        for (int c = 0; c < 3; ++c) {
          const double levels = c == 1 ? 63 : 31;
          const auto snap = [levels](double v) {
            return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0) * levels / 255));
          };
          e0[c] = snap((bb * ax[c] - ab * bx[c]) / det);
          e1[c] = snap((aa * bx[c] - ab * ax[c]) / det);
        }
        const auto c0 = static_cast<std::uint16_t>((e0[0] << 11) | (e0[1] << 5) | e0[2]);
        const auto c1 = static_cast<std::uint16_t>((e1[0] << 11) | (e1[1] << 5) | e1[2]);
        const dxt::CardPalette palette = dxt::DecodeCardPalette(c0, c1, decoder);
        double error = 0;
        for (std::size_t p = 0; p < 16; ++p) {
          double nearest = std::numeric_limits<double>::infinity();
          for (const auto& entry : palette) {
            double d = 0;
            for (int c = 0; c < 3; ++c) d += (px[3 * p + c] - entry[c]) * (px[3 * p + c] - entry[c]);
            nearest = std::min(nearest, d);
          }
          error += nearest;
        }
        best = std::min(best, error);
      }
    }
  }
  return best;
}

struct LosingKind {
  std::string name;
  Rgb48 px;
  double factor;  // under each decoder, at most this times the every-split search's error
  double cap;     // and, where not negative, at most this
};

void PrintTo(const LosingKind& k, std::ostream* os) { *os << k.name; }

std::vector<LosingKind> MakeLosingKinds() {
  std::vector<LosingKind> kinds;
  // 14 equal pixels and two one step off in blue: the least-squares
  // endpoints of every split round to one grid value, error about 226; a
  // middle entry lands within a step of every pixel.
  Rgb48 flat = OneColour(90, 140, 200);
  flat[3 * 5 + 2] = 201;
  flat[3 * 10 + 2] = 199;
  kinds.push_back({"NearlyFlatThreeColours", flat, 1.0, 48});
  // 16 greys 17 apart: every gap along the axis is equal, so choosing seven
  // of them must not bunch the cuts at one end.
  Rgb48 ramp{};
  for (std::size_t i = 0; i < 48; ++i) ramp[i] = static_cast<std::uint8_t>(17 * (i / 3));
  kinds.push_back({"EvenRampOf16Greys", ramp, 1.02, -1});
  Rgb48 shallow{};
  for (std::size_t i = 0; i < 16; ++i) {
    shallow[3 * i] = static_cast<std::uint8_t>(60 + 3 * i);
    shallow[3 * i + 1] = static_cast<std::uint8_t>(90 + 2 * i);
    shallow[3 * i + 2] = static_cast<std::uint8_t>(30 + i);
  }
  kinds.push_back({"EvenColourRampOf16", shallow, 1.02, -1});
  // A sharp edge between two colours, half the block each.
  Rgb48 edge{};
  for (std::size_t i = 0; i < 16; ++i) {
    const bool left = i % 4 < 2;
    edge[3 * i] = left ? 30 : 200;
    edge[3 * i + 1] = left ? 60 : 180;
    edge[3 * i + 2] = left ? 90 : 40;
  }
  kinds.push_back({"TwoColourEdge", edge, 1.0, -1});
  return kinds;
}

class LosingKinds : public testing::TestWithParam<LosingKind> {};

TEST_P(LosingKinds, WithinAFixedBoundOfASearchOfEverySplitUnderEachDecoder) {
  const LosingKind& k = GetParam();
  const Block ours = Encode(k.px);
  for (const dxt::CardDecoder d : dxt::kCardDecoders) {
    const double error = dxt::ColourBlockError(k.px.data(), ours.data(), d);
    EXPECT_LE(error, k.factor * EverySplitError(k.px, d)) << dxt::CardDecoderName(d);
    if (k.cap >= 0) {
      EXPECT_LE(error, k.cap) << dxt::CardDecoderName(d);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, LosingKinds, testing::ValuesIn(MakeLosingKinds()),
                         [](const auto& info) { return info.param.name; });

TEST(ColourBlock, SameBlockEveryTime) {
  for (const Rgb48& px : AllBlocks()) ASSERT_EQ(Encode(px), Encode(px));
}

// A texture must not depend on the processor that made it.
TEST(ColourBlock, SameBlockWithAndWithoutAvx2) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "this processor has no AVX2 to compare with";
  std::vector<Rgb48> blocks = AllBlocks();
  std::mt19937 random(7);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int n = 0; n < 20000; ++n) {  // colours of every kind, 1 to 16 of them
    Rgb48 px{};
    const int colours = 1 + n % 16;
    for (std::size_t i = 0; i < 16; ++i) {
      const std::size_t from = i % static_cast<std::size_t>(colours);
      for (std::size_t c = 0; c < 3; ++c) {
        px[3 * i + c] = i < static_cast<std::size_t>(colours) ? static_cast<std::uint8_t>(byte(random)) : px[3 * from + c];
      }
    }
    blocks.push_back(px);
  }
  std::vector<Block> withAvx2;
  for (const Rgb48& px : blocks) withAvx2.push_back(Encode(px));
  dxt::AllowAvx2Search(false);
  std::size_t differing = 0;
  for (std::size_t i = 0; i < blocks.size(); ++i) differing += Encode(blocks[i]) != withAvx2[i];
  dxt::AllowAvx2Search(true);
  EXPECT_EQ(differing, 0u) << "of " << blocks.size() << " blocks";
}

}  // namespace
