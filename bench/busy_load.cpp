#include "bench/busy_load.h"

#include <chrono>
#include <thread>

#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace bench {
namespace {

// A build under the load is timed only once the children have spun this
// long: a build that starts just after they resume runs faster than the
// same build started later (up to 1.9 times, measured).
constexpr std::chrono::milliseconds kSettle{200};

// The child: dies with its parent, then spins until killed.
[[noreturn]] void Spin(pid_t parent) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(0);  // the parent ended before prctl took effect
  volatile unsigned long turns = 0;
  for (;;) turns = turns + 1;
}

}  // namespace

BusyLoad::~BusyLoad() { KillAll(); }

bool BusyLoad::Start(int count, QString& error) {
  const pid_t self = getpid();
  for (int i = 0; i < count; ++i) {
    const pid_t child = fork();
    if (child < 0) {
      error = QStringLiteral("cannot start a busy process: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
      KillAll();
      return false;
    }
    if (child == 0) Spin(self);
    children_.push_back(child);
  }
  running_ = true;
  Pause();
  return true;
}

void BusyLoad::Resume() {
  running_ = true;
  for (const pid_t child : children_) kill(child, SIGCONT);
  std::this_thread::sleep_for(kSettle);
}

void BusyLoad::Pause() {
  if (!running_) return;
  running_ = false;
  for (const pid_t child : children_) kill(child, SIGSTOP);
  for (const pid_t child : children_) {
    int status = 0;
    while (waitpid(child, &status, WUNTRACED) < 0 && errno == EINTR) {
    }
  }
}

void BusyLoad::KillAll() {
  for (const pid_t child : children_) kill(child, SIGKILL);
  for (const pid_t child : children_) {
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  children_.clear();
}

int AllowedCpuCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return CPU_COUNT(&set) > 0 ? CPU_COUNT(&set) : 1;
}

}  // namespace bench
