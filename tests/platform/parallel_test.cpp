#include "platform/parallel.h"

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Restores the machine's thread count and load when a test ends.
class ParallelFor : public ::testing::Test {
 protected:
  void TearDown() override {
    platform::SetWorkerCount(std::thread::hardware_concurrency());
    platform::SetFreeProcessorsForTests(std::nullopt);
  }
};

TEST_F(ParallelFor, CallsEveryIndexOnceWithAWorkerInRange) {
  for (int threads : {1, 2, 3, 8}) {
    for (std::int64_t count : {0, 1, 2, 7, 1000}) {
      platform::SetWorkerCount(threads);
      std::vector<std::atomic<int>> calls(static_cast<std::size_t>(count));
      std::atomic<bool> workerInRange{true};
      platform::ParallelFor(count, [&](std::int64_t i, int worker) {
        ++calls[static_cast<std::size_t>(i)];
        if (worker < 0 || worker >= threads) workerInRange = false;
      });
      for (std::int64_t i = 0; i < count; ++i) {
        EXPECT_EQ(calls[static_cast<std::size_t>(i)], 1) << threads << " threads, index " << i << " of " << count;
      }
      EXPECT_TRUE(workerInRange) << threads << " threads";
    }
  }
}

TEST_F(ParallelFor, OneThreadRunsEverythingOnTheCaller) {
  platform::SetWorkerCount(1);
  const auto caller = std::this_thread::get_id();
  std::set<std::thread::id> seen;
  platform::ParallelFor(50, [&](std::int64_t, int worker) {
    seen.insert(std::this_thread::get_id());
    EXPECT_EQ(worker, 0);
  });
  EXPECT_EQ(seen, std::set<std::thread::id>{caller});
}

// About `rounds` nanoseconds of work in registers only, so that sanitizers
// do not slow it.
std::uint32_t Work(int rounds) {
  std::uint32_t x = 1;
  for (int i = 0; i < rounds; ++i) {
    x = x * 1664525u + 1013904223u;
    asm volatile("" : "+r"(x));
  }
  return x;
}

// The threads that ran a step of `count` calls of `rounds` of work each.
std::set<std::thread::id> ThreadsOfStep(std::int64_t count, int rounds) {
  std::mutex m;
  std::set<std::thread::id> threads;
  platform::ParallelFor(count, [&](std::int64_t, int) {
    Work(rounds);
    std::lock_guard<std::mutex> lock(m);
    threads.insert(std::this_thread::get_id());
  });
  return threads;
}

// The workers that took part in a step of 64 calls that each wait 2 ms, so
// that the other threads take indexes too.
std::set<int> WorkersOfSlowStep() {
  std::mutex m;
  std::set<int> workers;
  platform::ParallelFor(64, [&](std::int64_t, int worker) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::lock_guard<std::mutex> lock(m);
    workers.insert(worker);
  });
  return workers;
}

TEST_F(ParallelFor, SpreadsOverSeveralThreads) {
  platform::SetWorkerCount(4);
  EXPECT_GT(WorkersOfSlowStep().size(), 1u);
}

TEST_F(ParallelFor, NestedAndConcurrentStepsComplete) {
  platform::SetWorkerCount(4);
  std::atomic<std::int64_t> sum{0};
  const auto nested = [&] {
    platform::ParallelFor(20, [&](std::int64_t i, int) {
      platform::ParallelFor(10, [&](std::int64_t j, int) { sum += i * 10 + j; });
    });
  };
  std::thread other(nested);
  nested();
  other.join();
  EXPECT_EQ(sum, 2 * (199 * 200 / 2));
}

// With no processor free, a short step stays on the calling thread, so that
// it never waits for a thread the scheduler keeps off the processors; a long
// step still gets the other threads.
TEST_F(ParallelFor, BusyMachineWakesThreadsOnlyForLongSteps) {
  platform::SetWorkerCount(4);
  platform::SetFreeProcessorsForTests(0);
  const auto caller = std::this_thread::get_id();
  // A short step lasts a fraction of a millisecond; should the caller be
  // preempted in one, that step may rightly look long, so most, not all,
  // must stay alone.
  int alone = 0;
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (ThreadsOfStep(100, 1000) == std::set<std::thread::id>{caller}) ++alone;
  }
  EXPECT_GE(alone, 15);

  EXPECT_GT(WorkersOfSlowStep().size(), 1u);
}

// With one processor free, a short step uses the caller and at most one
// other thread (again in most of the attempts, for the same reason).
TEST_F(ParallelFor, PartlyBusyMachineWakesAsManyThreadsAsProcessorsAreFree) {
  platform::SetWorkerCount(8);
  platform::SetFreeProcessorsForTests(1);
  int withinTwo = 0;
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (ThreadsOfStep(8, 50000).size() <= 2) ++withinTwo;
  }
  EXPECT_GE(withinTwo, 15);
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

TEST_F(ParallelFor, IdleThreadsSleepWhileOneIndexIsSlow) {
  platform::SetWorkerCount(8);
  platform::ParallelFor(8, [](std::int64_t, int) {});  // starts the workers
  const double before = CpuSeconds();
  // One index sleeps for 300 ms; the other threads find nothing left to do
  // and must wait without using the processor.
  platform::ParallelFor(2, [](std::int64_t i, int) {
    if (i == 0) std::this_thread::sleep_for(std::chrono::milliseconds(300));
  });
  EXPECT_LT(CpuSeconds() - before, 0.1);
}

}  // namespace
