#pragma once
// A byte buffer for picture pixels that is sized without being zeroed.
//
// Pixel buffers are filled right after they are made, and a large one is
// filled by several threads (platform::GetBitmapBits): leaving the bytes
// unset until then means the memory is first touched in parallel, not once
// by a single thread clearing it and again when it is filled. Large ones
// are taken in large pages (see buffer_memory.h).

#include "platform/buffer_memory.h"

namespace platform {

using PixelBytes = ByteBuffer;

}  // namespace platform
