#include "platform/processor_load.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>

namespace platform {
namespace {

// Kept open: the kernel writes the file anew at every read from its start,
// so one read call gives the current figures.
int LoadavgFile() {
  static const int fd = ::open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
  return fd;
}

// Counted once: asking costs a read of /sys each time, and processors are
// seldom taken on or off line while a program runs.
long OnlineProcessors() {
  static const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online;
}

}  // namespace

std::optional<int> RunnableThreadsFromLoadavg(std::string_view line) {
  // Three averages, then "running/total".
  std::size_t at = 0;
  for (int field = 0; field < 3; ++field) {
    at = line.find(' ', at);
    if (at == std::string_view::npos) return std::nullopt;
    ++at;
  }
  const std::size_t slash = line.find('/', at);
  if (slash == std::string_view::npos || slash == at) return std::nullopt;
  int running = 0;
  const auto [end, error] = std::from_chars(line.data() + at, line.data() + slash, running);
  if (error != std::errc() || end != line.data() + slash || running < 0) return std::nullopt;
  return running;
}

std::optional<int> FreeProcessors() {
  const int fd = LoadavgFile();
  if (fd < 0) return std::nullopt;
  char text[128];
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return std::nullopt;
  const std::optional<int> runnable = RunnableThreadsFromLoadavg(std::string_view(text, static_cast<std::size_t>(n)));
  const long online = OnlineProcessors();
  if (!runnable || online < 1) return std::nullopt;
  return static_cast<int>(std::max<long>(0, online - *runnable));
}

}  // namespace platform
