/*
 * Checks dxt::DecodeCardPalette, which expands a colour block's two 5:6:5 endpoints into a
 * four-entry palette for each variant of dxt::CardDecoder. It also checks
 * dxt::DecodeCardColourBlock, which maps a block's sixteen 2-bit indices through that palette. The
 * middle entries are compared with values worked out by hand in the case comments, for black and
 * white and for a mixed pair. The endpoints must widen by bit replication in every variant, and
 * equal endpoints must give one colour throughout.
 */
#include "texture/dxt/card_decoders.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace {

using Entry = std::array<double, 3>;

// Each case gives the hand-computed entries 2 and 3 as red, green, blue doubles for one decoder
// and one endpoint pair.
struct PaletteCase {
  std::string name;
  dxt::CardDecoder decoder;
  std::uint16_t c0, c1;
  Entry two, three;  // the middle entries, computed by hand
};

void PrintTo(const PaletteCase& c, std::ostream* os) { *os << c.name; }

// White (31, 63, 31) over black: every channel has a = 255 (b = 0 for the
// second endpoint).
constexpr std::uint16_t kWhite = 0xFFFF;
constexpr std::uint16_t kBlack = 0x0000;
// Red 10 (widened 82), green 40 (162), blue 3 (24) over red 3 (24), green 9
// (36), blue 28 (231).
constexpr std::uint16_t kMixed = (10 << 11) | (40 << 5) | 3;
constexpr std::uint16_t kOther = (3 << 11) | (9 << 5) | 28;

class CardPalettes : public testing::TestWithParam<PaletteCase> {};

TEST_P(CardPalettes, MiddleEntriesAsComputedByHand) {
  const PaletteCase& c = GetParam();
  // The palette is indexed [entry][channel], and entries 2 and 3 are the ones between the
  // endpoints.
  const dxt::CardPalette p = dxt::DecodeCardPalette(c.c0, c.c1, c.decoder);
  for (int ch = 0; ch < 3; ++ch) {
    EXPECT_DOUBLE_EQ(p[2][ch], c.two[ch]) << "channel " << ch;
    EXPECT_DOUBLE_EQ(p[3][ch], c.three[ch]) << "channel " << ch;
  }
}

TEST_P(CardPalettes, EndpointsWidenAlikeInEveryDecoder) {
  const PaletteCase& c = GetParam();
  const dxt::CardPalette p = dxt::DecodeCardPalette(c.c0, c.c1, c.decoder);
  // Widening repeats the top bits into the low ones: a 5-bit 10 becomes 80 | 2 = 82, and a 6-bit
  // 40 becomes 160 | 2 = 162.
  const auto widen = [](int v, int bits) { return bits == 5 ? (v << 3) | (v >> 2) : (v << 2) | (v >> 4); };
  const Entry e0 = {double(widen(c.c0 >> 11, 5)), double(widen((c.c0 >> 5) & 63, 6)), double(widen(c.c0 & 31, 5))};
  const Entry e1 = {double(widen(c.c1 >> 11, 5)), double(widen((c.c1 >> 5) & 63, 6)), double(widen(c.c1 & 31, 5))};
  // Endpoints are compared exactly, so every variant must widen them identically.
  EXPECT_EQ(p[0], e0);
  EXPECT_EQ(p[1], e1);
}

// Rounding adds 1 before dividing by 3, for example (188 + 1) / 3 = 63 against truncating's 188 /
// 3 = 62. Exact keeps the thirds as fractions.
INSTANTIATE_TEST_SUITE_P(
    Cases, CardPalettes,
    testing::Values(
        // 2 * 255 / 3 = 170 and 255 / 3 = 85 in every channel.
        PaletteCase{
            "TruncatingWhiteBlack", dxt::CardDecoder::kTruncating, kWhite, kBlack, {170, 170, 170}, {85, 85, 85}},
        PaletteCase{"RoundingWhiteBlack", dxt::CardDecoder::kRounding, kWhite, kBlack, {170, 170, 170}, {85, 85, 85}},
        PaletteCase{"ExactWhiteBlack", dxt::CardDecoder::kExact, kWhite, kBlack, {170, 170, 170}, {85, 85, 85}},
        // (43 * 255 + 32) >> 6 = 10997 >> 6 = 171; (21 * 255 + 32) >> 6 = 5387 >> 6 = 84.
        PaletteCase{"AmdWhiteBlack", dxt::CardDecoder::kAmd, kWhite, kBlack, {171, 171, 171}, {84, 84, 84}},
        // (171 * 255 + 128) >> 8 = 43733 >> 8 = 170; (85 * 255 + 128) >> 8 = 21803 >> 8 = 85.
        PaletteCase{"IntelWhiteBlack", dxt::CardDecoder::kIntel, kWhite, kBlack, {170, 170, 170}, {85, 85, 85}},
        // Red and blue: 22 * (2 * 31 + 0) / 8 = 1364 / 8 = 170, 22 * 31 / 8 = 85.
        // Green, d = -255, d / 4 = -63: (65280 - 63 + 128 - 20400) / 256 = 44945 / 256 = 175;
        // entry 3: (0 + 63 + 128 + 20400) / 256 = 20591 / 256 = 80.
        PaletteCase{"NvidiaWhiteBlack", dxt::CardDecoder::kNvidia, kWhite, kBlack, {170, 175, 170}, {85, 80, 85}},
        // Red 82, 24; green 162, 36; blue 24, 231.
        // Truncating: (164 + 24) / 3 = 62, (324 + 36) / 3 = 120, (48 + 231) / 3 = 93;
        // entry 3: (82 + 48) / 3 = 43, (162 + 72) / 3 = 78, (24 + 462) / 3 = 162.
        PaletteCase{"TruncatingMixed", dxt::CardDecoder::kTruncating, kMixed, kOther, {62, 120, 93}, {43, 78, 162}},
        // Rounding: 189 / 3 = 63, 361 / 3 = 120, 280 / 3 = 93; 131 / 3 = 43, 235 / 3 = 78, 487 / 3 = 162.
        PaletteCase{"RoundingMixed", dxt::CardDecoder::kRounding, kMixed, kOther, {63, 120, 93}, {43, 78, 162}},
        PaletteCase{"ExactMixed",
                    dxt::CardDecoder::kExact,
                    kMixed,
                    kOther,
                    {188.0 / 3, 360.0 / 3, 279.0 / 3},
                    {130.0 / 3, 234.0 / 3, 486.0 / 3}},
        // AMD: (3526 + 504 + 32) >> 6 = 63, (6966 + 756 + 32) >> 6 = 121, (1032 + 4851 + 32) >> 6 = 92;
        // entry 3: (1032 + 1722 + 32) >> 6 = 43, (1548 + 3402 + 32) >> 6 = 77, (9933 + 504 + 32) >> 6 = 163.
        PaletteCase{"AmdMixed", dxt::CardDecoder::kAmd, kMixed, kOther, {63, 121, 92}, {43, 77, 163}},
        // Intel: (14022 + 2040 + 128) >> 8 = 63, (27702 + 3060 + 128) >> 8 = 120, (4104 + 19635 + 128) >> 8 = 93;
        // entry 3: (4104 + 6970 + 128) >> 8 = 43, (6156 + 13770 + 128) >> 8 = 78, (39501 + 2040 + 128) >> 8 = 162.
        PaletteCase{"IntelMixed", dxt::CardDecoder::kIntel, kMixed, kOther, {63, 120, 93}, {43, 78, 162}},
        // NVIDIA red: 22 * (20 + 3) / 8 = 63, blue: 22 * (6 + 28) / 8 = 93;
        // entry 3: 22 * 16 / 8 = 44, 22 * 59 / 8 = 162.
        // Green, d = -126, d / 4 = -31: (41472 - 31 + 128 - 10080) / 256 = 31489 / 256 = 123;
        // entry 3: (9216 + 31 + 128 + 10080) / 256 = 19455 / 256 = 75.
        PaletteCase{"NvidiaMixed", dxt::CardDecoder::kNvidia, kMixed, kOther, {63, 123, 93}, {44, 75, 162}}),
    [](const auto& info) { return info.param.name; });

// The first two bytes are endpoint 0 (white) and the next two endpoint 1 (black). Each index byte
// is one row, read two bits at a time from the low end, so 0b11100100 gives 0, 1, 2, 3.
TEST(CardDecoders, BlockPixelsTakeTheirEntriesRowByRowLowBitsFirst) {
  // Colours white and black; row 0 indexes 0, 1, 2, 3; row 1 all 1; row 2
  // 3, 2, 1, 0; row 3 all 2.
  const std::array<std::uint8_t, 8> block = {0xFF, 0xFF, 0x00, 0x00, 0b11100100, 0b01010101, 0b00011011, 0b10101010};
  std::array<std::array<double, 3>, 16> rgb{};
  dxt::DecodeCardColourBlock(block.data(), dxt::CardDecoder::kNvidia, rgb);
  const std::array<int, 16> index = {0, 1, 2, 3, 1, 1, 1, 1, 3, 2, 1, 0, 2, 2, 2, 2};
  // Expected colours come from the same decoder's palette, so the test checks only how indices are
  // placed.
  const dxt::CardPalette p = dxt::DecodeCardPalette(0xFFFF, 0x0000, dxt::CardDecoder::kNvidia);
  for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(rgb[i], p[index[i]]) << "pixel " << i;
}

TEST(CardDecoders, EqualEndpointsGiveOneColourInEveryDecoder) {
  // Every decoder's middle entries of a pair of equal endpoints are that
  // colour, so a block of one colour reads alike everywhere.
  for (const dxt::CardDecoder d : dxt::kCardDecoders) {
    for (int v = 0; v < 32; ++v) {
      // Red is v, green 2v + 1 (at most 63) and blue 31 − v, so the channels differ and every 5-
      // and 6-bit range is covered.
      const auto c = static_cast<std::uint16_t>((v << 11) | ((2 * v + 1) << 5) | (31 - v));
      const dxt::CardPalette p = dxt::DecodeCardPalette(c, c, d);
      // CardDecoderName labels a failure with the decoder that produced it.
      EXPECT_EQ(p[2], p[0]) << dxt::CardDecoderName(d) << " " << v;
      EXPECT_EQ(p[3], p[0]) << dxt::CardDecoderName(d) << " " << v;
    }
  }
}

}  // namespace
