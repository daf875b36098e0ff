#pragma once
// A byte buffer for picture pixels that is sized without being zeroed.
//
// Pixel buffers are filled right after they are made, and a large one is
// filled by several threads (platform::GetBitmapBits): leaving the bytes
// unset until then means the memory is first touched in parallel, not once
// by a single thread clearing it and again when it is filled.

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace platform {

// std::allocator, except that elements made without a value are left
// default-initialised (for bytes: not set) instead of zeroed.
template <class T>
class DefaultInitAllocator : public std::allocator<T> {
 public:
  template <class U>
  struct rebind {
    using other = DefaultInitAllocator<U>;
  };
  using std::allocator<T>::allocator;

  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

using PixelBytes = std::vector<std::uint8_t, DefaultInitAllocator<std::uint8_t>>;

}  // namespace platform
