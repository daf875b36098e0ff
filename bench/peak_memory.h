#pragma once
// The peak resident memory of a stretch of work, read from Linux's /proc.
//
// StartPeakWindow() hands memory that the allocator keeps but no longer
// uses back to the system (malloc_trim), then writes "5" to
// /proc/self/clear_refs, which sets the process's peak resident size
// (VmHWM) back to its present resident size (VmRSS). PeakSinceStart() then
// reads VmHWM from /proc/self/status: the largest resident size the process
// reached since the start, whatever it holds from before included.

#include <QString>

namespace bench {

struct MemoryMark {
  bool ok = false;
  QString error;        // why not, when !ok
  double residentMb = 0;  // at the start of the window
};

MemoryMark StartPeakWindow();

// The peak resident size in MB since StartPeakWindow(); negative when
// /proc/self/status cannot be read.
double PeakSinceStart();

}  // namespace bench
