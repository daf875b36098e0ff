#include "platform/parallel.h"

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Restores the machine's thread count and load, and lets threads start
// again, when a test ends.
class ParallelFor : public ::testing::Test {
 protected:
  void TearDown() override {
    platform::SetWorkerCount(std::thread::hardware_concurrency());
    platform::SetFreeProcessorsForTests(std::nullopt);
    platform::LimitThreadStartsForTests(std::nullopt);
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

// --- Threads that cannot be started ------------------------------------------

// A step of 8 threads when only some of the 7 helpers could be started.
struct ShortCase {
  const char* name;
  int started;  // helpers that start
};

void PrintTo(const ShortCase& c, std::ostream* os) { *os << c.name; }

class ParallelForShortOfThreads : public ParallelFor, public ::testing::WithParamInterface<ShortCase> {
 protected:
  void SetUp() override {
    platform::SetWorkerCount(8);
    platform::SetFreeProcessorsForTests(8);  // every helper that runs is woken at once
    platform::LimitThreadStartsForTests(GetParam().started);
  }
};

// What a step's calls saw: the calls of each index and the worker numbers
// each thread was given.
struct StepRecord {
  std::vector<int> calls;
  std::map<std::thread::id, std::set<int>> workersOfThread;
};

// A step of `count` indexes; with `sleepy`, each call waits 2 ms, so that
// every thread that runs takes indexes too.
StepRecord RecordStep(std::int64_t count, bool sleepy) {
  StepRecord r;
  r.calls.assign(static_cast<std::size_t>(count), 0);
  std::mutex m;
  platform::ParallelFor(count, [&](std::int64_t i, int worker) {
    if (sleepy) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::lock_guard<std::mutex> lock(m);
    ++r.calls[static_cast<std::size_t>(i)];
    r.workersOfThread[std::this_thread::get_id()].insert(worker);
  });
  return r;
}

// Every index ran once; each thread had one worker number of its own, at
// most `highest`. Returns the numbers.
std::set<int> ExpectSoundStep(const StepRecord& r, int highest) {
  for (std::size_t i = 0; i < r.calls.size(); ++i) EXPECT_EQ(r.calls[i], 1) << "index " << i;
  std::set<int> numbers;
  for (const auto& [thread, workers] : r.workersOfThread) {
    EXPECT_EQ(workers.size(), 1u) << "a thread ran under several worker numbers";
    for (int w : workers) {
      EXPECT_GE(w, 0);
      EXPECT_LE(w, highest);
      EXPECT_TRUE(numbers.insert(w).second) << "worker " << w << " ran on two threads";
    }
  }
  return numbers;
}

// The worker numbers seen over slow steps, each checked as above, until all
// of 0 to `highest` have taken part or 20 steps have run: a thread the
// scheduler keeps waiting may miss a step.
std::set<int> WorkersOfSlowSteps(int highest) {
  std::set<int> seen;
  for (int step = 0; step < 20 && seen.size() < static_cast<std::size_t>(highest) + 1; ++step) {
    const std::set<int> numbers = ExpectSoundStep(RecordStep(64, true), highest);
    seen.insert(numbers.begin(), numbers.end());
  }
  return seen;
}

std::set<int> ZeroTo(int highest) {
  std::set<int> numbers;
  for (int w = 0; w <= highest; ++w) numbers.insert(w);
  return numbers;
}

TEST_P(ParallelForShortOfThreads, EveryIndexRunsOnceOnTheThreadsThatStarted) {
  const int started = GetParam().started;
  for (std::int64_t count : {2, 7, 1000}) {
    SCOPED_TRACE(std::to_string(count) + " indexes");
    ExpectSoundStep(RecordStep(count, false), started);
  }
  EXPECT_EQ(WorkersOfSlowSteps(started), ZeroTo(started));
}

// Later steps keep working without the missing threads, each trying in vain
// to start them, and start them once the system lets them.
TEST_P(ParallelForShortOfThreads, LaterStepsStartTheMissingThreadsOnceTheyCan) {
  const int started = GetParam().started;
  for (int step = 0; step < 3; ++step) {
    SCOPED_TRACE("short of threads, step " + std::to_string(step));
    ExpectSoundStep(RecordStep(64, true), started);
  }
  platform::LimitThreadStartsForTests(std::nullopt);
  EXPECT_EQ(WorkersOfSlowSteps(7), ZeroTo(7));
}

INSTANTIATE_TEST_SUITE_P(Helpers, ParallelForShortOfThreads,
                         ::testing::Values(ShortCase{"None", 0}, ShortCase{"One", 1}, ShortCase{"Three", 3},
                                           ShortCase{"AllButOne", 6}),
                         [](const ::testing::TestParamInfo<ShortCase>& info) { return std::string(info.param.name); });

}  // namespace
