#include "platform/parallel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/processor_load.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// On a busy machine a woken thread can wait for a processor as long as the
// scheduler lets another program run (milliseconds), and the step then waits
// for it. So when fewer processors are free than a step could use, the
// calling thread starts alone and wakes the other helpers only once the step
// shows that it has at least this much work left.
constexpr Clock::duration kWorthWaitingFor = std::chrono::milliseconds(4);

int MachineThreads() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

// True on a thread while it runs a step's body.
thread_local bool t_inside_step = false;

// The worker threads that tests still let start; empty: no limit. Guarded
// by g_settings, as every thread start is.
std::optional<int> g_thread_starts_for_tests;

class Pool {
 public:
  Pool() = default;

  // Starts worker threads until `workers` run, the first thread that cannot
  // be started (the system is short of memory or of threads) ending the
  // attempt; the steps then go to the threads that did start. Worker i is
  // always the i-th thread started, so the numbers stay 1 to Workers().
  // Only between steps, with g_settings held.
  void StartWorkers(int workers) {
    try {
      threads_.reserve(static_cast<std::size_t>(workers));
      while (Workers() < workers) {
        const int worker = Workers() + 1;
        if (g_thread_starts_for_tests) {
          if (*g_thread_starts_for_tests == 0) {
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
          }
          --*g_thread_starts_for_tests;
        }
        threads_.emplace_back([this, worker] { Work(worker); });
      }
    } catch (const std::system_error&) {
      // the threads started so far take the steps
    } catch (const std::bad_alloc&) {
      // the same
    }
  }

  // The worker threads running, the calling thread not counted.
  int Workers() const { return static_cast<int>(threads_.size()); }

  ~Pool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // Runs the step with `free` helpers woken at once and the others only if
  // the step proves long.
  void Run(std::int64_t count, const std::function<void(std::int64_t, int)>& body, int free) {
    // No more helpers than there are indexes beside the caller's first.
    const int helpers = static_cast<int>(std::min<std::int64_t>(count - 1, static_cast<std::int64_t>(threads_.size())));
    const int atOnce = std::clamp(free, 0, helpers);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      body_ = &body;
      count_ = count;
      next_.store(0, std::memory_order_relaxed);
      open_ = true;
      ++generation_;
      wanted_ = atOnce;
      taken_ = 0;
    }
    for (int i = 0; i < atOnce; ++i) wake_.notify_one();
    t_inside_step = true;
    if (atOnce < helpers) DrainUntilWorthWaking(helpers);
    Drain(0);
    t_inside_step = false;
    std::unique_lock<std::mutex> lock(mutex_);
    open_ = false;  // a worker that wakes from now on finds nothing to join
    done_.wait(lock, [this] { return joined_ == 0; });
    body_ = nullptr;
  }

 private:
  // Takes indexes until none is left.
  void Drain(int worker) {
    for (;;) {
      const std::int64_t i = next_.fetch_add(1, std::memory_order_relaxed);
      if (i >= count_) break;
      (*body_)(i, worker);
    }
  }

  // The caller takes indexes alone until the time they took, projected over
  // the indexes left, comes to kWorthWaitingFor; then wakes every helper
  // the step can use.
  void DrainUntilWorthWaking(int helpers) {
    const Clock::time_point start = Clock::now();
    for (std::int64_t done = 1;; ++done) {
      const std::int64_t i = next_.fetch_add(1, std::memory_order_relaxed);
      if (i >= count_) return;
      (*body_)(i, 0);
      const std::int64_t left = count_ - std::min(count_, next_.load(std::memory_order_relaxed));
      if (left > 0 && (Clock::now() - start) * left >= kWorthWaitingFor * done) break;
    }
    int more = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      more = helpers - wanted_;
      wanted_ = helpers;
    }
    for (int i = 0; i < more; ++i) wake_.notify_one();
  }

  void Work(int worker) {
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || (open_ && generation_ != seen && taken_ < wanted_); });
      if (stopping_) return;
      seen = generation_;
      ++taken_;
      ++joined_;
      lock.unlock();
      t_inside_step = true;
      Drain(worker);
      t_inside_step = false;
      lock.lock();
      if (--joined_ == 0) done_.notify_one();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<std::thread> threads_;
  // The running step; written under the mutex while no worker has joined.
  const std::function<void(std::int64_t, int)>* body_ = nullptr;
  std::int64_t count_ = 0;
  std::atomic<std::int64_t> next_{0};
  std::uint64_t generation_ = 0;
  int joined_ = 0;  // workers inside the running step
  int wanted_ = 0;  // workers the running step can use
  int taken_ = 0;   // workers that have joined it
  bool open_ = false;
  bool stopping_ = false;
};

std::mutex g_settings;
int g_worker_count = 0;  // 0: not set, the machine's count
std::unique_ptr<Pool> g_pool;
int g_pool_threads = 0;
std::optional<int> g_free_for_tests;

// Only one step at a time uses the pool.
std::mutex g_step;

}  // namespace

int WorkerCount() {
  std::lock_guard<std::mutex> lock(g_settings);
  return g_worker_count > 0 ? g_worker_count : MachineThreads();
}

void SetWorkerCount(int count) {
  std::lock_guard<std::mutex> lock(g_settings);
  g_worker_count = std::max(1, count);
}

void SetFreeProcessorsForTests(std::optional<int> free) {
  std::lock_guard<std::mutex> lock(g_settings);
  g_free_for_tests = free;
}

void LimitThreadStartsForTests(std::optional<int> starts) {
  std::lock_guard<std::mutex> lock(g_settings);
  g_thread_starts_for_tests = starts;
  if (starts) g_pool.reset();
}

void ParallelFor(std::int64_t count, const std::function<void(std::int64_t, int)>& body) {
  if (count < 1) return;
  const auto onCaller = [&] {
    const bool outer = t_inside_step;
    t_inside_step = true;
    for (std::int64_t i = 0; i < count; ++i) body(i, 0);
    t_inside_step = outer;
  };
  const int threads = WorkerCount();
  std::unique_lock<std::mutex> step(g_step, std::defer_lock);
  if (threads == 1 || count == 1 || t_inside_step || !step.try_lock()) {
    onCaller();
    return;
  }
  Pool* pool = nullptr;
  std::optional<int> free;
  {
    std::lock_guard<std::mutex> lock(g_settings);
    if (g_pool == nullptr || g_pool_threads != threads) {
      g_pool.reset();
      g_pool.reset(new (std::nothrow) Pool());
      g_pool_threads = threads;
    }
    // Workers that could not be started before are tried again, up to the
    // first start that fails: a system short of memory may have room by
    // now. A full pool pays one comparison; a start that fails again, about
    // as much as a system call.
    if (g_pool != nullptr && g_pool->Workers() < threads - 1) g_pool->StartWorkers(threads - 1);
    pool = g_pool.get();
    free = g_free_for_tests;
  }
  if (pool == nullptr) {
    onCaller();
    return;
  }
  if (!free) free = FreeProcessors();
  pool->Run(count, body, free.value_or(threads - 1));
}

}  // namespace platform
