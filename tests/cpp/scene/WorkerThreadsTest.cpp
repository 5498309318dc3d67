/*
 * Checks runTasks, which calls a task function once for each index from zero on a given number of
 * threads. Also checks threadsFor, which picks a thread count for an amount of work under the
 * parallel policy in force. Leftover threads are found by counting the entries of /proc/self/task,
 * so these tests need Linux's proc file system.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "scene/WorkerThreads.h"

using namespace Tarquell;

namespace {

std::size_t runningThreads() {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                                std::filesystem::directory_iterator()));
}

// A joined thread has finished, but the kernel may list it in /proc a moment longer.
std::size_t threadsAfterJoin(std::size_t expected) {
  // Polls every 5 ms for at most 200 rounds, about one second. It returns the last count even if
  // that is still above expected, so the caller's comparison reports it.
  std::size_t now = runningThreads();
  for (int wait = 0; wait < 200 && now > expected; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    now = runningThreads();
  }
  return now;
}

TEST(WorkerThreads, EveryTaskRunsOnceOnEveryThreadCount) {
  for (const unsigned threads : {1u, 2u, 3u, 8u}) {
    // Atomic counters let tasks on different threads count without a data race. An index run
    // twice, or never, shows as a count other than one.
    std::vector<std::atomic<int>> runs(1000);
    runTasks(runs.size(), threads, [&](std::size_t i) { runs[i].fetch_add(1); });
    for (std::size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i].load(), 1) << "task " << i << ", " << threads;
  }
  // With zero tasks the lambda must never be called, even when four threads are allowed.
  runTasks(0, 4, [](std::size_t) { FAIL() << "no task to run"; });
}

// The error a plain loop would meet first, of its own type, and no thread left behind.
TEST(WorkerThreads, FailureOfTheLowestTaskIsRethrownAfterEveryThreadStopped) {
  const std::size_t before = runningThreads();
  for (const unsigned threads : {1u, 2u, 4u}) {
    try {
      // With several threads, index 90 or 150 may throw before 37 does in time. Still, only 37's
      // bad_alloc may come out, and every thread must be gone afterwards.
      runTasks(200, threads, [](std::size_t i) {
        if (i == 150) throw std::runtime_error("later");
        if (i == 37) throw std::bad_alloc();
        if (i == 90) throw std::runtime_error("also later");
      });
      ADD_FAILURE() << "no exception";
    } catch (const std::bad_alloc&) {
    } catch (...) {
      ADD_FAILURE() << "another exception than the first task's, " << threads << " threads";
    }
    EXPECT_EQ(threadsAfterJoin(before), before);
  }
}

TEST(WorkerThreads, SmallWorkStaysOnTheCallingThread) {
  {
    // Under this policy 999 units stay on the calling thread while 1000 get all four, so reaching
    // the threshold exactly is enough.
    const ScopedParallelPolicy policy({4, 1000});
    EXPECT_EQ(threadsFor(999), 1u);
    EXPECT_EQ(threadsFor(1000), 4u);
  }
  const ScopedParallelPolicy serial({1, 0});
  EXPECT_EQ(threadsFor(1u << 30), 1u);
}

}  // namespace
