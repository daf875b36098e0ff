#pragma once
// Runs `body` on a thread of its own that cannot override a file's
// permission bits: the capabilities that let root read, write and search
// anything (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) are dropped from that
// thread alone (Linux keeps capabilities per thread), so that a file with
// no read permission is refused as it is for an ordinary user. For an
// ordinary user nothing changes. Returns false when the capabilities could
// not be dropped; `body` has then not run.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <functional>
#include <thread>

inline bool RunWithoutAccessOverride(const std::function<void()>& body) {
  bool dropped = false;
  std::thread thread([&] {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0) return;
    data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    if (syscall(SYS_capset, &header, data) != 0) return;
    dropped = true;
    body();
  });
  thread.join();
  return dropped;
}
