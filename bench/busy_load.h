#pragma once
// A busy machine: child processes that each spin on a core, at the same
// priority as the benchmark, for timing work that has to share the cores.
//
// The children start paused (stopped) and run only between Resume() and
// Pause(). They die with the benchmark: the destructor kills them, and each
// child is also killed by the system when its parent ends in any other way
// (a crash, a signal).

#include <sys/types.h>

#include <QString>
#include <vector>

namespace bench {

class BusyLoad {
 public:
  BusyLoad() = default;
  ~BusyLoad();
  BusyLoad(const BusyLoad&) = delete;
  BusyLoad& operator=(const BusyLoad&) = delete;

  // Starts `count` paused children; false with `error` set if one cannot be
  // started (those already started are killed).
  bool Start(int count, QString& error);

  // Lets the children spin, and returns once they have spun for a while.
  void Resume();
  // Stops the children and waits until every one has stopped (nothing when
  // they are paused already).
  void Pause();

  int Count() const { return static_cast<int>(children_.size()); }

 private:
  void KillAll();

  std::vector<pid_t> children_;
  bool running_ = false;
};

// The number of CPUs this process may run on (its affinity mask, as set by
// taskset), at least 1.
int AllowedCpuCount();

}  // namespace bench
