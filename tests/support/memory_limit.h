#pragma once
// Runs a piece of code in a child process that can take at most `headroom`
// more bytes of memory: memory that really runs out, at a chosen amount,
// without exhausting the machine or touching the test's own limits.
//
// The child limits its address space (RLIMIT_AS, as `ulimit -v` does) to
// what it holds, then takes, and keeps, every megabyte that malloc can
// still hand out within that: free blocks, and the address space that
// malloc reserves ahead for an arena, which a thread that has used that
// arena goes on drawing from without taking new address space. Only then
// does it allow `headroom` bytes more, so that what the body can take does
// not depend on what the test did before. Free blocks of less than a
// megabyte are left, so a body that is to run out should ask for blocks of
// several megabytes.
//
// The child is forked from the test, runs `body` and hands back the text
// that `body` returns through memory shared with the test.
//
// The address sanitizer maps terabytes of shadow memory, so no such limit
// can be set under it: `kMemoryLimitWorks` is then false and nothing
// should be run.

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kMemoryLimitWorks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kMemoryLimitWorks = false;
#else
inline constexpr bool kMemoryLimitWorks = true;
#endif
#else
inline constexpr bool kMemoryLimitWorks = true;
#endif

struct LimitedChildOutcome {
  bool limited = false;   // the limit was set and the body ran
  bool finished = false;  // the body returned and the child ended normally
  QByteArray report;      // what the body returned, when it finished
};

// The calling process's address space in bytes (VmSize), or 0 when unknown.
inline std::size_t AddressSpaceInUse() {
  std::ifstream status("/proc/self/status");
  std::string name;
  std::size_t kb = 0;
  while (status >> name) {
    if (name == "VmSize:") return status >> kb ? kb * 1024 : 0;
    status.ignore(1 << 16, '\n');
  }
  return 0;
}

// Limits the address space to what is in use plus `headroom`; false when
// that fails.
inline bool LimitAddressSpace(std::size_t headroom) {
  const std::size_t inUse = AddressSpaceInUse();
  rlimit limit{};
  if (inUse == 0 || getrlimit(RLIMIT_AS, &limit) != 0) return false;
  limit.rlim_cur = static_cast<rlim_t>(inUse + headroom);
  if (limit.rlim_max != RLIM_INFINITY) limit.rlim_cur = std::min(limit.rlim_cur, limit.rlim_max);
  return setrlimit(RLIMIT_AS, &limit) == 0;
}

inline LimitedChildOutcome RunWithMemoryLimit(std::size_t headroom, const std::function<QByteArray()>& body) {
  LimitedChildOutcome outcome;
  constexpr std::size_t kReportBytes = 64 * 1024;
  void* shared = mmap(nullptr, kReportBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) return outcome;
  auto* state = static_cast<std::size_t*>(shared);  // [0]: limit set, [1]: report length
  char* text = static_cast<char*>(shared) + 2 * sizeof(std::size_t);
  state[0] = 0;
  state[1] = 0;

  const pid_t child = fork();
  if (child == 0) {
    if (!LimitAddressSpace(0)) _exit(2);
    // Taken for good: the child ends without giving anything back.
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    for (int taken = 0; taken < 65536; ++taken) {
      void* volatile block = std::malloc(kBlock);
      if (block == nullptr) break;
    }
    if (!LimitAddressSpace(headroom)) _exit(2);
    state[0] = 1;
    const QByteArray report = body();
    const std::size_t n =
        std::min<std::size_t>(static_cast<std::size_t>(report.size()), kReportBytes - 2 * sizeof(std::size_t));
    std::memcpy(text, report.constData(), n);
    state[1] = n;
    _exit(0);
  }
  if (child > 0) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.limited = state[0] == 1;
    outcome.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (outcome.finished) outcome.report = QByteArray(text, static_cast<qsizetype>(state[1]));
  }
  munmap(shared, kReportBytes);
  return outcome;
}
