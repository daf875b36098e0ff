#include "platform/buffer_memory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <limits>

namespace platform {
namespace {

constexpr std::size_t kLargePageBytes = std::size_t{2} << 20;

bool IsLarge(std::size_t bytes) { return kLargeBuffersMapped && bytes >= kLargeBufferBytes; }

// The mapped length of a large buffer: whole 2 MiB pages.
std::size_t MappedLength(std::size_t bytes) {
  return (bytes + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
}

// A 2 MiB-aligned mapping of `length` bytes (a multiple of 2 MiB), or null.
void* MapAligned(std::size_t length) {
  if (length > std::numeric_limits<std::size_t>::max() - kLargePageBytes) return nullptr;
  // Map one page more than asked, then give back what lies before the first
  // aligned address and after the aligned range.
  const std::size_t spare = length + kLargePageBytes;
  void* raw = mmap(nullptr, spare, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kLargePageBytes - 1) & ~(std::uintptr_t{kLargePageBytes} - 1);
  const std::size_t head = aligned - start;
  const std::size_t tail = spare - head - length;
  if (head > 0) munmap(raw, head);
  if (tail > 0) munmap(reinterpret_cast<void*>(aligned + length), tail);
  void* buffer = reinterpret_cast<void*>(aligned);
  // Only a wish: without large pages the buffer takes ordinary ones.
  (void)madvise(buffer, length, MADV_HUGEPAGE);
  return buffer;
}

void FreeImageBuffer(void* info) {
  auto* buffer = static_cast<std::pair<void*, std::size_t>*>(info);
  FreeBuffer(buffer->first, buffer->second);
  delete buffer;
}

}  // namespace

void* AllocateBuffer(std::size_t bytes) noexcept {
  if (bytes == 0) return nullptr;
  if (!IsLarge(bytes)) return std::malloc(bytes);
  return MapAligned(MappedLength(bytes));
}

void FreeBuffer(void* buffer, std::size_t bytes) noexcept {
  if (buffer == nullptr) return;
  if (!IsLarge(bytes)) {
    std::free(buffer);
    return;
  }
  munmap(buffer, MappedLength(bytes));
}

QImage NewBufferImage(int width, int height, QImage::Format format) {
  if (width < 1 || height < 1 || format == QImage::Format_Invalid) return {};
  const int depth = QImage::toPixelFormat(format).bitsPerPixel();
  // Rows padded to whole 32-bit words, as Qt lays out its own images.
  const std::int64_t bytesPerLine = (std::int64_t{width} * depth + 31) / 32 * 4;
  const std::int64_t total = bytesPerLine * height;
  if (depth < 1 || total > std::numeric_limits<qsizetype>::max() / 2) return {};
  const auto bytes = static_cast<std::size_t>(total);
  auto* info = new (std::nothrow) std::pair<void*, std::size_t>(nullptr, bytes);
  if (info == nullptr) return {};
  info->first = AllocateBuffer(bytes);
  if (info->first == nullptr) {
    delete info;
    return {};
  }
  QImage image(static_cast<uchar*>(info->first), width, height, static_cast<qsizetype>(bytesPerLine), format,
               FreeImageBuffer, info);
  if (image.isNull()) FreeImageBuffer(info);
  return image;
}

}  // namespace platform
