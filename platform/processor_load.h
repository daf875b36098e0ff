#pragma once
// How busy the machine's processors are right now, as the kernel counts it.

#include <optional>
#include <string_view>

namespace platform {

// The processors that no thread is ready to run on: the online processors
// less the threads of the whole machine that are running or ready to run,
// the calling thread included, at least 0. Empty when the kernel does not
// say (no /proc).
std::optional<int> FreeProcessors();

// The running-or-ready thread count of a line of /proc/loadavg
// ("0.52 0.58 0.59 3/467 12345": 3), empty when the line is not of that form.
std::optional<int> RunnableThreadsFromLoadavg(std::string_view line);

}  // namespace platform
