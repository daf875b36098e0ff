#pragma once
// Runs a piece of code in a child process in which chosen system calls fail
// with a chosen error, or end the process the moment they are made: a disk
// that fills up at a given step, or a program killed in the middle of a
// rename, without root rights, a real full disk or a test hook in the code
// under test.
//
// The child is forked from the test, installs a seccomp filter (which can
// never be lifted again, hence the child of its own), runs `body` and hands
// back the text that `body` returns through memory shared with the test, so
// that not even the report needs a system call that the filter may refuse.
// Linux on x86-64 or AArch64 only; elsewhere `supported` is false.

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#if defined(__x86_64__)
inline constexpr std::uint32_t kFilterArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
inline constexpr std::uint32_t kFilterArch = AUDIT_ARCH_AARCH64;
#else
inline constexpr std::uint32_t kFilterArch = 0;
#endif

// The numbers of the calls that rename a file on this machine.
inline std::vector<long> RenameSystemCalls() {
  std::vector<long> calls;
#ifdef SYS_rename
  calls.push_back(SYS_rename);
#endif
#ifdef SYS_renameat
  calls.push_back(SYS_renameat);
#endif
#ifdef SYS_renameat2
  calls.push_back(SYS_renameat2);
#endif
  return calls;
}

struct ChildOutcome {
  bool supported = true;   // false: no filter on this machine, nothing ran
  bool finished = false;   // the body returned and the child ended normally
  bool killed = false;     // the child was ended by a signal
  QByteArray report;       // what the body returned, when it finished
};

// Every call in `calls` fails with `error` (error > 0), or ends the process
// at once (error == 0).
inline ChildOutcome RunWithSystemCallFilter(const std::vector<long>& calls, int error,
                                            const std::function<QByteArray()>& body) {
  ChildOutcome outcome;
  if (kFilterArch == 0 || calls.empty()) {
    outcome.supported = false;
    return outcome;
  }
  constexpr std::size_t kReportBytes = 64 * 1024;
  void* shared = mmap(nullptr, kReportBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) return outcome;
  auto* length = static_cast<std::size_t*>(shared);
  char* text = static_cast<char*>(shared) + sizeof(std::size_t);
  *length = 0;

  const pid_t child = fork();
  if (child == 0) {
    const std::uint32_t action = error > 0 ? SECCOMP_RET_ERRNO | (static_cast<std::uint32_t>(error) & SECCOMP_RET_DATA)
                                           : SECCOMP_RET_KILL_PROCESS;
    std::vector<sock_filter> program = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kFilterArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    for (const long call : calls) {
      program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(call), 0, 1));
      program.push_back(BPF_STMT(BPF_RET | BPF_K, action));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog fprog{static_cast<unsigned short>(program.size()), program.data()};
    // No core file when the filter ends the child.
    if (prctl(PR_SET_DUMPABLE, 0) != 0 || prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &fprog) != 0) {
      _exit(2);
    }
    const QByteArray report = body();
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(report.size()),
                                                 kReportBytes - sizeof(std::size_t));
    std::memcpy(text, report.constData(), n);
    *length = n;
    _exit(0);
  }
  if (child > 0) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.killed = WIFSIGNALED(status);
    outcome.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (outcome.finished) outcome.report = QByteArray(text, static_cast<qsizetype>(*length));
  }
  munmap(shared, kReportBytes);
  return outcome;
}
