#pragma once
// Encoding the colours of one 4 x 4 block as a DXT colour block: the 8 bytes
// that DXT1, DXT3 and DXT5 blocks share, in four-colour mode.
//
// Input: the block's 16 pixels as the bytes r, g, b (48 bytes), pixel i at
// row i / 4, column i % 4.
//
// Output: colour 0 and colour 1 (5:6:5 bits, little-endian 16-bit numbers),
// then 2 bits a pixel, one byte a row, the first pixel of a row in the lowest
// bits. Colour 0 is greater than colour 1 unless the two are equal, and then
// every index is 0, so a DXT1 reader decodes the block as a DXT3 or DXT5
// reader does.
//
// Graphics cards decode the two middle colours each their own way
// (card_decoders.h), and which card will show the texture is not known. So
// the fit weighs six decoders alike: a pixel's error is the mean of its
// squared red, green and blue errors under the truncating, rounding, exact,
// NVIDIA, AMD and Intel decoders.
//
// The fit minimises the block's error so measured:
// 1. A block of one colour takes the best pair of endpoints for that colour
//    from tables (exact; among equal pairs the one the truncating decoder
//    decodes best).
// 2. Otherwise the distinct colours are ordered along their principal axis
//    and every split of that order into four runs, one a palette entry, is
//    tried: for each split the least-squares endpoints, snapped to the 5:6:5
//    grid, and the error they give with the middle colours at exact thirds.
//    This is libsquish's cluster fit search; here it runs over eight splits
//    at a time, and a block of more than eight colours is split only at the
//    seven widest gaps between them (among equal gaps, those that cut the
//    order most evenly).
// 3. The best endpoints are polished: each pixel takes its nearest palette
//    colour, the endpoints are fitted again by least squares to those
//    choices and snapped to the grid, as long as that lowers the error;
//    then each channel of each endpoint moves by up to one grid step where
//    that lowers the error for those choices, and the pixels choose again.
// 4. The fit of step 1 for the block's mean colour replaces it where that
//    gives less error (nearly flat blocks), and so does the fit of step 1
//    for either colour of a block of two.
//
// The split search runs with AVX2 where the processor has it and with the
// baseline x86-64 instruction set otherwise; both give the same bytes.
//
// Thread-safety: no state but constant tables made on first use; any number
// of threads may encode at once.

#include <cstdint>

#include "texture/dxt/card_decoders.h"

namespace dxt {

// Writes the 8 bytes of the colour block for the 48 bytes at `rgb`.
void EncodeColourBlock(const std::uint8_t* rgb, std::uint8_t* block);

// The block's error: the sum over its 16 pixels of the squared differences of
// red, green and blue between `rgb` and the colour block `block` as `decoder`
// decodes it in four-colour mode.
double ColourBlockError(const std::uint8_t* rgb, const std::uint8_t* block, CardDecoder decoder);

// For tests: false makes later encodings search without AVX2 even where the
// processor has it; true (the default) lets them use it. Not to be called
// while other threads encode.
void AllowAvx2Search(bool allowed);

}  // namespace dxt
