#include "texture/dxt/card_decoders.h"

namespace dxt {
namespace {

int Widen5(int v) { return (v << 3) | (v >> 2); }
int Widen6(int v) { return (v << 2) | (v >> 4); }

// A middle colour's channel: two parts of `a` (8 bits) to one of `b`, as the
// decoder rounds it. `a5` and `b5` are the channel's 5-bit values (red and
// blue only; -1 for green).
double Middle(int a, int b, int a5, int b5, CardDecoder decoder) {
  switch (decoder) {
    case CardDecoder::kTruncating:
      return (2 * a + b) / 3;
    case CardDecoder::kRounding:
      return (2 * a + b + 1) / 3;
    case CardDecoder::kExact:
      return (2.0 * a + b) / 3.0;
    case CardDecoder::kNvidia:
      if (a5 >= 0) return 22 * (2 * a5 + b5) / 8;
      // Green from the 8-bit values; d / 4 rounds towards zero, and the
      // numerator is never negative.
      return (256 * a + (b - a) / 4 + 128 + 80 * (b - a)) / 256;
    case CardDecoder::kAmd:
      return (43 * a + 21 * b + 32) >> 6;
    case CardDecoder::kIntel:
      return (171 * a + 85 * b + 128) >> 8;
  }
  return 0;
}

}  // namespace

const char* CardDecoderName(CardDecoder decoder) {
  switch (decoder) {
    case CardDecoder::kTruncating:
      return "truncating";
    case CardDecoder::kRounding:
      return "rounding";
    case CardDecoder::kExact:
      return "exact";
    case CardDecoder::kNvidia:
      return "NVIDIA";
    case CardDecoder::kAmd:
      return "AMD";
    case CardDecoder::kIntel:
      return "Intel";
  }
  return "?";
}

CardPalette DecodeCardPalette(std::uint16_t c0, std::uint16_t c1, CardDecoder decoder) {
  const std::array<int, 3> five0 = {c0 >> 11, -1, c0 & 0x1F};
  const std::array<int, 3> five1 = {c1 >> 11, -1, c1 & 0x1F};
  const std::array<int, 3> a = {Widen5(c0 >> 11), Widen6((c0 >> 5) & 0x3F), Widen5(c0 & 0x1F)};
  const std::array<int, 3> b = {Widen5(c1 >> 11), Widen6((c1 >> 5) & 0x3F), Widen5(c1 & 0x1F)};
  CardPalette p{};
  for (int c = 0; c < 3; ++c) {
    p[0][c] = a[c];
    p[1][c] = b[c];
    p[2][c] = Middle(a[c], b[c], five0[c], five1[c], decoder);
    p[3][c] = Middle(b[c], a[c], five1[c], five0[c], decoder);
  }
  return p;
}

void DecodeCardColourBlock(const std::uint8_t* block, CardDecoder decoder, std::array<std::array<double, 3>, 16>& rgb) {
  const auto c0 = static_cast<std::uint16_t>(block[0] | (block[1] << 8));
  const auto c1 = static_cast<std::uint16_t>(block[2] | (block[3] << 8));
  const CardPalette p = DecodeCardPalette(c0, c1, decoder);
  for (int i = 0; i < 16; ++i) rgb[i] = p[(block[4 + i / 4] >> (2 * (i % 4))) & 3];
}

}  // namespace dxt
