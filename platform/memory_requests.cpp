/*
 * Keeps two process-wide atomic counters: the requests made, and the grants left, with kGrantAll
 * meaning no limit.
 */
#include "platform/memory_requests.h"

#include <atomic>

namespace platform {
namespace {

constexpr std::int64_t kGrantAll = -1;

std::atomic<std::int64_t> g_left{kGrantAll};  // requests still granted, or kGrantAll
std::atomic<std::int64_t> g_made{0};

}  // namespace

bool GrantMemoryRequest() {
  g_made.fetch_add(1, std::memory_order_relaxed);
  std::int64_t left = g_left.load(std::memory_order_relaxed);
  for (;;) {
    if (left == kGrantAll) return true;
    if (left == 0) return false;
    // The compare-exchange means two threads never take the same last grant; on failure it reloads
    // left, and the checks run again.
    if (g_left.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) return true;
  }
}

void RefuseMemoryRequestsAfter(std::int64_t granted) {
  g_made.store(0, std::memory_order_relaxed);
  // A negative count is stored as 0, which refuses every request.
  g_left.store(granted < 0 ? 0 : granted, std::memory_order_relaxed);
}

void GrantAllMemoryRequests() {
  g_made.store(0, std::memory_order_relaxed);
  g_left.store(kGrantAll, std::memory_order_relaxed);
}

std::int64_t MemoryRequestsMade() { return g_made.load(std::memory_order_relaxed); }

}  // namespace platform
