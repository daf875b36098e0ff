#pragma once
// The one way the program spreads work over the processor's cores.
//
// A parallel step hands out the indexes 0 to count - 1, in increasing order
// and one at a time, to whichever thread is free: the calling thread and the
// pool's worker threads. It returns when every index is done. Threads that
// have nothing to do sleep (on a condition variable); nothing spins, so a
// step on a machine that is busy with other programs gets its fair share of
// the cores and no less.
//
// A step wakes at once only as many worker threads as the machine has free
// processors. On a busy machine a woken thread can wait milliseconds for a
// processor, and the step for it; so there the calling thread starts alone
// and wakes the others only once the step shows that it is long enough to
// gain from them.
//
// Which thread runs an index is not fixed, so a step gives the same result
// at any thread count only when each index writes its own part of the
// output; that is up to the caller.
//
// The worker threads are started on the first step that can use them and
// live until the program ends. A thread that cannot be started (the system
// is short of memory or of threads) leaves its share of every step to the
// threads that did start, down to the calling thread alone; each later step
// tries again to start it. A step started from inside another step (or
// from a second thread while one runs) runs on its calling thread alone.

#include <cstdint>
#include <functional>
#include <optional>

namespace platform {

// The most threads a parallel step uses, the calling thread included: the
// processor's logical cores unless set otherwise, at least 1.
int WorkerCount();

// Sets the thread count of later steps (values below 1 count as 1; 1 runs
// every step on the calling thread). For tests and the benchmark; not to be
// called while a step runs.
void SetWorkerCount(int count);

// For tests: the free processors that later steps see, in place of the
// kernel's count (empty: the kernel's count again).
void SetFreeProcessorsForTests(std::optional<int> free);

// For tests: only `starts` more worker threads can be started; every start
// after them fails as it does when the system is short of memory (empty: no
// limit; threads missing are then started by the next step). A number also
// ends the worker threads running, so that the next step starts them anew.
// Not to be called while a step runs.
void LimitThreadStartsForTests(std::optional<int> starts);

// Calls body(index, worker) once for every index in [0, count), spread over
// the threads; `worker` (0 to WorkerCount() - 1, one number per thread in
// the step) names the thread that runs the call, so that a caller can give
// each thread its own scratch memory.
// Returns when all calls have returned. A count below 1 calls nothing.
void ParallelFor(std::int64_t count, const std::function<void(std::int64_t index, int worker)>& body);

}  // namespace platform
