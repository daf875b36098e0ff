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
// The decoder aimed at widens 5 and 6 bits by repeating their top bits, and
// makes the two middle colours (2 c0 + c1) / 3 and (c0 + 2 c1) / 3, each
// channel rounded down (as libsquish decodes).
//
// The fit minimises the block's squared error over red, green and blue, all
// weighted alike:
// 1. A block of one colour takes the best pair of endpoints for that colour
//    from tables (exact).
// 2. Otherwise the distinct colours are ordered along their principal axis
//    and every split of that order into four runs, one a palette entry, is
//    tried: for each split the least-squares endpoints, snapped to the 5:6:5
//    grid, and the error they give. This is libsquish's cluster fit search;
//    here it runs over eight splits at a time, and a block of more than
//    eight colours is split only at the seven widest gaps between them.
// 3. The best endpoints are polished: each pixel takes its nearest palette
//    colour as decoded, the endpoints are fitted again by least squares to
//    those choices and snapped to the grid, as long as that lowers the error.
// 4. A block of two colours keeps instead the fit of step 1 for one of them
//    where that gives less error.
//
// The split search runs with AVX2 where the processor has it and with the
// baseline x86-64 instruction set otherwise; both give the same bytes.
//
// Thread-safety: no state but constant tables made on first use; any number
// of threads may encode at once.

#include <cstdint>

namespace dxt {

// Writes the 8 bytes of the colour block for the 48 bytes at `rgb`.
void EncodeColourBlock(const std::uint8_t* rgb, std::uint8_t* block);

// The block's error: the sum over its 16 pixels of the squared differences of
// red, green and blue between `rgb` and the colour block `block` decoded in
// four-colour mode.
std::int32_t ColourBlockError(const std::uint8_t* rgb, const std::uint8_t* block);

// For tests: false makes later encodings search without AVX2 even where the
// processor has it; true (the default) lets them use it. Not to be called
// while other threads encode.
void AllowAvx2Search(bool allowed);

}  // namespace dxt
