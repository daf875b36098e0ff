#pragma once
// The picture code's large memory requests (a stretched or converted image,
// a surface's image, a copy of its pixels, a stretch's scratch buffers, a
// texture level's compressed bytes) ask here before they allocate. Normally every request is granted and only the
// allocation itself can fail; tests refuse requests here to make the code
// take its out-of-memory path without exhausting the machine.
//
// Requests are made only on the thread that called the picture code, never
// from inside a parallel step, so their order does not depend on the thread
// count.

#include <cstdint>

namespace platform {

// Counts the request; false when it is to fail as if memory had run out.
bool GrantMemoryRequest();

// For tests: grants the next `granted` requests and refuses every later one,
// until GrantAllMemoryRequests. Also restarts the count of requests made.
void RefuseMemoryRequestsAfter(std::int64_t granted);

// For tests: grants every request again (the normal state) and restarts the
// count of requests made.
void GrantAllMemoryRequests();

// The number of requests made (granted or not) since the count last started.
std::int64_t MemoryRequestsMade();

}  // namespace platform
