#pragma once
// A few short-lived worker threads for one large piece of work, joined before the call returns.
// Small work never starts a thread.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace Tarquell {

struct ParallelPolicy {
  unsigned maxThreads;     // the calling thread included
  std::size_t minItems;    // below this, one thread does the work
};

namespace detail {
inline ParallelPolicy defaultParallelPolicy() {
  const unsigned hw = std::thread::hardware_concurrency();
  return ParallelPolicy{std::clamp(hw, 1u, 8u), 1000000};
}
inline ParallelPolicy& parallelPolicy() {
  static ParallelPolicy policy = defaultParallelPolicy();
  return policy;
}
}  // namespace detail

// Tests force the serial or the threaded route whatever the machine.
class ScopedParallelPolicy {
 public:
  explicit ScopedParallelPolicy(ParallelPolicy p) : saved_(detail::parallelPolicy()) { detail::parallelPolicy() = p; }
  ~ScopedParallelPolicy() { detail::parallelPolicy() = saved_; }
  ScopedParallelPolicy(const ScopedParallelPolicy&) = delete;
  ScopedParallelPolicy& operator=(const ScopedParallelPolicy&) = delete;

 private:
  ParallelPolicy saved_;
};

// Threads worth using for `items` units of work: 1 below the policy's threshold.
inline unsigned threadsFor(std::size_t items) {
  const ParallelPolicy& p = detail::parallelPolicy();
  return items < p.minItems ? 1u : std::max(1u, p.maxThreads);
}

// [begin, end) of part c of `parts` nearly equal parts of n items.
inline std::pair<std::size_t, std::size_t> chunkRange(std::size_t n, std::size_t parts, std::size_t c) {
  return {n / parts * c + std::min(c, n % parts), n / parts * (c + 1) + std::min(c + 1, n % parts)};
}

// Runs task(i) for every i in [0, tasks) on up to `threads` threads, the caller being one of
// them. Tasks start in index order. When tasks throw, the exception of the lowest index is
// rethrown after every thread has stopped (the one a plain loop would have met first); tasks
// after a failed one may be skipped. A thread that cannot be started leaves its share to the
// others.
template <class Task>
void runTasks(std::size_t tasks, unsigned threads, Task&& task) {
  if (tasks == 0) return;
  const std::size_t workers = std::min<std::size_t>(threads, tasks);
  if (workers <= 1) {
    for (std::size_t i = 0; i < tasks; ++i) task(i);
    return;
  }
  constexpr std::size_t kNoFailure = std::numeric_limits<std::size_t>::max();
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> failedAt{kNoFailure};
  std::exception_ptr failure;
  std::mutex failureLock;
  const auto work = [&] {
    for (;;) {
      const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
      if (i >= tasks || i > failedAt.load(std::memory_order_relaxed)) return;
      try {
        task(i);
      } catch (...) {
        const std::lock_guard<std::mutex> hold(failureLock);
        if (i < failedAt.load(std::memory_order_relaxed)) {
          failedAt.store(i, std::memory_order_relaxed);
          failure = std::current_exception();
        }
      }
    }
  };
  {
    std::vector<std::jthread> pool;
    try {
      pool.reserve(workers - 1);
      for (std::size_t t = 1; t < workers; ++t) pool.emplace_back(work);
    } catch (...) {
      // No memory or no thread: the threads already running and this one share the work.
    }
    work();
  }  // joined here
  if (failure) std::rethrow_exception(failure);
}

}  // namespace Tarquell
