#include "texture/dxt/colour_block.h"

#include <squish.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench/sample_picture.h"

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

TEST(ColourBlock, ErrorIsThatOfTheBlockAsReadersDecodeIt) {
  // Holds for DXT1 readers too: colour 0 above colour 1 keeps them in
  // four-colour mode, and equal colours come with every index 0.
  std::vector<Rgb48> blocks = AllBlocks();
  for (int v = 0; v < 256; v += 15) blocks.push_back(OneColour(static_cast<std::uint8_t>(v), 0, 255));
  for (const Rgb48& px : blocks) {
    const Block ours = Encode(px);
    const std::int32_t error = dxt::ColourBlockError(px.data(), ours.data());
    ASSERT_EQ(error, DecodedError(px, ours, squish::kDxt5));
    ASSERT_EQ(error, DecodedError(px, ours, squish::kDxt1));
  }
}

TEST(ColourBlock, OneColourAsWellAsLibsquishCanWithinRounding) {
  // libsquish fits a single colour exactly from tables of its own; every grey
  // and a spread of colours must come out at least as close.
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
    const Block ours = Encode(px);
    EXPECT_LE(dxt::ColourBlockError(px.data(), ours.data()), DecodedError(px, ClusterFit(px), squish::kDxt5))
        << int{px[0]} << "," << int{px[1]} << "," << int{px[2]};
  }
}

struct GridCase {
  std::string name;
  std::array<int, 3> c0, c1;  // 5:6:5 values
  std::array<int, 16> index;
};

void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

class GridColours : public testing::TestWithParam<GridCase> {};

TEST_P(GridColours, ComeBackExactly) {
  // A block drawn from one palette is encoded without loss.
  const GridCase& c = GetParam();
  const auto widen = [](int v, int bits) { return bits == 5 ? (v << 3) | (v >> 2) : (v << 2) | (v >> 4); };
  std::array<std::array<int, 3>, 4> palette{};
  for (std::size_t ch = 0; ch < 3; ++ch) {
    const int bits = ch == 1 ? 6 : 5;
    palette[0][ch] = widen(c.c0[ch], bits);
    palette[1][ch] = widen(c.c1[ch], bits);
    palette[2][ch] = (2 * palette[0][ch] + palette[1][ch]) / 3;
    palette[3][ch] = (palette[0][ch] + 2 * palette[1][ch]) / 3;
  }
  Rgb48 px{};
  for (std::size_t i = 0; i < 16; ++i) {
    for (std::size_t ch = 0; ch < 3; ++ch) px[3 * i + ch] = static_cast<std::uint8_t>(palette[c.index[i]][ch]);
  }
  EXPECT_EQ(dxt::ColourBlockError(px.data(), Encode(px).data()), 0);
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
  // fixed bound; over each kind of block it wins.
  std::int64_t ours_total = 0;
  std::int64_t theirs_total = 0;
  for (const Rgb48& px : GetParam().blocks) {
    const std::int32_t ours = dxt::ColourBlockError(px.data(), Encode(px).data());
    const std::int32_t theirs = DecodedError(px, ClusterFit(px), squish::kDxt5);
    ours_total += ours;
    theirs_total += theirs;
    EXPECT_LE(ours, theirs + theirs / 4 + 160);
  }
  EXPECT_LT(ours_total, theirs_total);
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
    const std::int32_t ours = dxt::ColourBlockError(px.data(), Encode(px).data());
    for (const auto& alone : {c.a, c.b}) {
      const Block block = Encode(OneColour(alone[0], alone[1], alone[2]));
      EXPECT_LE(ours, dxt::ColourBlockError(px.data(), block.data()))
          << int{c.a[0]} << "," << int{c.a[1]} << "," << int{c.a[2]} << " with " << c.pixels_of_b << " of "
          << int{c.b[0]} << "," << int{c.b[1]} << "," << int{c.b[2]};
    }
  }
}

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
