#pragma once
// Memory for the large picture and block buffers of a texture build.
//
// A build takes tens of megabytes of new buffers and writes each of them
// once. Memory that is new to a process costs a page fault per page when it
// is first touched, and with 4 KiB pages that cost can outweigh the work
// done on the bytes: on the virtual machines we measure on a fault costs
// about 13 us, so first touching a 16 MiB buffer takes over 50 ms of
// processor time. A buffer of at least kLargeBufferBytes is therefore mapped
// straight from the system, aligned to 2 MiB and offered to the kernel for
// 2 MiB pages (madvise MADV_HUGEPAGE), so that the same 16 MiB takes eight
// faults. Where the kernel gives no large pages the buffer simply takes
// ordinary ones. A smaller buffer comes from the ordinary heap, as does
// every buffer in a build with the address sanitizer.
//
// Contract: AllocateBuffer(bytes) and FreeBuffer(pointer, bytes) pair up
// with the same byte count. Both may be called from any thread.

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {

// Buffers from this size up are mapped in 2 MiB pages.
inline constexpr std::size_t kLargeBufferBytes = std::size_t{1} << 20;

// False in builds with the address sanitizer: there every buffer comes from
// the heap, so that the sanitizer guards its ends.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kLargeBuffersMapped = false;
#else
inline constexpr bool kLargeBuffersMapped = true;
#endif

// `bytes` of memory (unset), aligned for any type; null when memory runs
// out. A count of 0 gives null.
void* AllocateBuffer(std::size_t bytes) noexcept;

// Gives back what AllocateBuffer(bytes) returned; null is ignored.
void FreeBuffer(void* buffer, std::size_t bytes) noexcept;

// A new width x height image of `format` (unset pixels) whose bytes come
// from AllocateBuffer; null when memory for it runs out or the size is not
// positive. Copies share it as copies of any QImage do.
QImage NewBufferImage(int width, int height, QImage::Format format);

// An allocator over AllocateBuffer whose elements made without a value are
// left default-initialised (for bytes: not set) instead of zeroed, since
// buffers are filled right after they are made.
template <class T>
class BufferAllocator {
 public:
  using value_type = T;

  BufferAllocator() noexcept = default;
  template <class U>
  BufferAllocator(const BufferAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    void* p = AllocateBuffer(n * sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) noexcept { FreeBuffer(p, n * sizeof(T)); }

  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  template <class U>
  bool operator==(const BufferAllocator<U>&) const noexcept {
    return true;
  }
};

// Bytes in buffer memory: a picture's pixels or a level's blocks.
using ByteBuffer = std::vector<std::uint8_t, BufferAllocator<std::uint8_t>>;

}  // namespace platform
