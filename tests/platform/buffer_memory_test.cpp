/*
 * Tests the platform's buffer memory: raw buffers from AllocateBuffer and FreeBuffer, the
 * ByteBuffer container, and images from NewBufferImage. Raw buffers are tried at sizes on both
 * sides of the large-buffer threshold and of a 2 MiB page. When the platform maps large buffers, a
 * large one must start on a 2 MiB boundary, and after FreeBuffer every page it spanned must be
 * gone, which mincore probes. Images must match Qt's own row layout and keep their pixels when a
 * copy is changed.
 */
#include "platform/buffer_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <QColor>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// 2 << 20 is 2,097,152 bytes, one 2 MiB page.
constexpr std::size_t kLargePage = std::size_t{2} << 20;

bool AlignedTo(const void* p, std::size_t alignment) {
  return reinterpret_cast<std::uintptr_t>(p) % alignment == 0;
}

// True when no page of [p, p + bytes) is mapped any more.
bool Unmapped(const void* p, std::size_t bytes) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  unsigned char resident = 0;
  for (std::size_t at = 0; at < bytes; at += page) {
    void* address = const_cast<char*>(static_cast<const char*>(p) + at);
    // mincore succeeds on a mapped page and fails with ENOMEM on an unmapped one; any other result
    // counts as still mapped.
    if (mincore(address, page, &resident) == 0 || errno != ENOMEM) return false;
  }
  return true;
}

struct SizeCase {
  std::string name;
  std::size_t bytes;
};

class BufferMemory : public ::testing::TestWithParam<SizeCase> {};

TEST_P(BufferMemory, GivesWritableMemoryAlignedForItsKind) {
  const std::size_t bytes = GetParam().bytes;
  auto* p = static_cast<std::uint8_t*>(platform::AllocateBuffer(bytes));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(AlignedTo(p, alignof(std::max_align_t)));
  // A buffer counts as large only when the platform maps large buffers at all and the size reaches
  // the threshold.
  const bool large = platform::kLargeBuffersMapped && bytes >= platform::kLargeBufferBytes;
  if (large) {
    EXPECT_TRUE(AlignedTo(p, kLargePage)) << "a large buffer starts on a 2 MiB page";
  }
  // The byte pattern i * 7 + 3 makes neighbouring bytes differ: byte 36 holds 255 and byte 37
  // holds 262 cut to 6. A write that lands one byte off therefore shows up.
  for (std::size_t i = 0; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(i * 7 + 3);
  bool same = true;
  for (std::size_t i = 0; i < bytes; ++i) same = same && p[i] == static_cast<std::uint8_t>(i * 7 + 3);
  EXPECT_TRUE(same);
  platform::FreeBuffer(p, bytes);
  if (large) {
    // Every 2 MiB page of the mapping is given back, the last one included.
    const std::size_t mapped = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    // For OneByteOverALargePage, 2 MiB + 1 bytes round up to 4 MiB, so the second page is probed
    // as well.
    EXPECT_TRUE(Unmapped(p, mapped));
  }
}

// SixteenMiBAndABit spans nine large pages, because 16 MiB + 3 bytes round up to 18 MiB.
INSTANTIATE_TEST_SUITE_P(
    Sizes, BufferMemory,
    ::testing::Values(SizeCase{"OneByte", 1}, SizeCase{"OnePageLess", 4095},
                      SizeCase{"JustBelowLarge", platform::kLargeBufferBytes - 1},
                      SizeCase{"SmallestLarge", platform::kLargeBufferBytes},
                      SizeCase{"OneLargePage", kLargePage}, SizeCase{"OneByteOverALargePage", kLargePage + 1},
                      SizeCase{"SixteenMiBAndABit", (std::size_t{16} << 20) + 3}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return info.param.name; });

// A zero size gives null, and freeing null is a no-op whatever size comes with it.
TEST(BufferMemoryEdges, NothingForNothing) {
  EXPECT_EQ(platform::AllocateBuffer(0), nullptr);
  platform::FreeBuffer(nullptr, 0);
  platform::FreeBuffer(nullptr, std::size_t{16} << 20);
}

TEST(BufferMemoryEdges, ByteBuffersOfPictureSizeLieInLargePages) {
  // 2048 * 2048 * 4 bytes is 16 MiB for the pixels. The second buffer is 4 MiB, filled with zeros.
  platform::ByteBuffer pixels(std::size_t{2048} * 2048 * 4);
  platform::ByteBuffer blocks(std::size_t{2048} * 2048, 0);
  if (platform::kLargeBuffersMapped) {
    EXPECT_TRUE(AlignedTo(pixels.data(), kLargePage));
    EXPECT_TRUE(AlignedTo(blocks.data(), kLargePage));
  }
  EXPECT_EQ(std::count(blocks.begin(), blocks.end(), 0), static_cast<std::ptrdiff_t>(blocks.size()));
  // The copy must own its own bytes, so writing to it leaves the first buffer unchanged.
  platform::ByteBuffer copy = blocks;
  copy[5] = 9;
  EXPECT_EQ(blocks[5], 0);
  EXPECT_EQ(copy[5], 9);
}

struct ImageCase {
  std::string name;
  int width;
  int height;
  QImage::Format format;
};

class BufferImage : public ::testing::TestWithParam<ImageCase> {};

TEST_P(BufferImage, IsLaidOutAsQtsOwnAndCopiesOnWrite) {
  const ImageCase& c = GetParam();
  QImage image = platform::NewBufferImage(c.width, c.height, c.format);
  ASSERT_FALSE(image.isNull());
  const QImage qts(c.width, c.height, c.format);
  EXPECT_EQ(image.size(), qts.size());
  EXPECT_EQ(image.format(), c.format);
  // Qt pads each row to four bytes: PaddedRows holds 3 RGB888 pixels in 9 bytes, padded to 12.
  EXPECT_EQ(image.bytesPerLine(), qts.bytesPerLine());

  image.fill(QColor(10, 20, 30));
  // Changing the copy must detach it, so the first image keeps its fill.
  QImage copy = image;
  copy.setPixelColor(0, 0, QColor(200, 100, 50));
  EXPECT_EQ(image.pixelColor(0, 0), QColor(10, 20, 30)) << "the first image keeps its pixels";
  EXPECT_EQ(copy.pixelColor(0, 0), QColor(200, 100, 50));
  // Checking the last pixel shows that the fill reached the end of the last row, past the padding
  // of the rows before it.
  EXPECT_EQ(image.pixelColor(c.width - 1, c.height - 1), QColor(10, 20, 30));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, BufferImage,
    ::testing::Values(ImageCase{"OnePixel", 1, 1, QImage::Format_RGB32},
                      ImageCase{"PaddedRows", 3, 5, QImage::Format_RGB888},
                      ImageCase{"LargeLevel", 1024, 512, QImage::Format_RGB32},
                      ImageCase{"WideAndLow", 4096, 1, QImage::Format_ARGB32}),
    [](const ::testing::TestParamInfo<ImageCase>& info) { return info.param.name; });

// A zero width, a negative height or an invalid format each give a null image.
TEST(BufferImageEdges, NoImageForAnEmptySizeOrFormat) {
  EXPECT_TRUE(platform::NewBufferImage(0, 5, QImage::Format_RGB32).isNull());
  EXPECT_TRUE(platform::NewBufferImage(5, -1, QImage::Format_RGB32).isNull());
  EXPECT_TRUE(platform::NewBufferImage(5, 5, QImage::Format_Invalid).isNull());
}

}  // namespace
