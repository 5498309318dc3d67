#pragma once
// How much work one render may do, counted where the work is done: rows read, glyphs laid out
// and drawn, ticks, bins, and the pixels every drawn primitive covers. A render that would go
// over stops before doing that work, so a small template cannot hold a process for minutes.
#include <atomic>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace Tarquell {

struct WorkBudgetExceeded : std::runtime_error {
  explicit WorkBudgetExceeded(std::uint64_t limit)
      : std::runtime_error("render work budget exceeded (" + std::to_string(limit) + " units)") {}
};

struct WorkBudget {
  explicit WorkBudget(std::optional<std::uint64_t> units = std::nullopt) : limit(units) {}
  WorkBudget(const WorkBudget&) = delete;
  WorkBudget& operator=(const WorkBudget&) = delete;

  std::optional<std::uint64_t> limit;    // none: no limit
  std::atomic<std::uint64_t> used{0};   // rendering threads may charge at once
  std::atomic<bool> exceeded{false};    // once over, every later charge fails too

  // Counts `units` about to be done; throws, with nothing counted, when they would go over.
  void charge(std::uint64_t units) {
    if (!limit) return;
    std::uint64_t before = used.load(std::memory_order_relaxed);
    std::uint64_t after;
    do {
      after = before + units;
      if (after < before || after > *limit || exceeded.load(std::memory_order_relaxed)) {
        exceeded.store(true, std::memory_order_relaxed);
        throw WorkBudgetExceeded(*limit);
      }
    } while (!used.compare_exchange_weak(before, after, std::memory_order_relaxed));
  }
};

// Callers hold an optional budget: none costs one test.
inline void chargeWork(WorkBudget* budget, std::uint64_t units) {
  if (budget) budget->charge(units);
}

// Units are whole: a fraction counts as the next unit, and an amount beyond the counter
// saturates instead of wrapping.
inline std::uint64_t workUnits(double amount) {
  if (!(amount > 0.0)) return 0;
  if (amount >= 1.8e19) return UINT64_MAX;
  const auto whole = static_cast<std::uint64_t>(amount);
  return static_cast<double>(whole) < amount ? whole + 1 : whole;
}

// Many small charges from one thread, passed on in lumps so that a hot loop does not touch
// the shared counter per element; a lump is far below a millisecond of work.
class WorkMeter {
 public:
  explicit WorkMeter(WorkBudget* budget) : budget_(budget) {}
  ~WorkMeter() = default;  // what is left unflushed was work already done and allowed
  void add(std::uint64_t units) {
    if (!budget_) return;
    pending_ = pending_ + units < pending_ ? UINT64_MAX : pending_ + units;
    if (pending_ >= kLump) flush();
  }
  void flush() {
    if (!budget_ || pending_ == 0) return;
    const std::uint64_t units = pending_;
    pending_ = 0;
    budget_->charge(units);
  }

 private:
  static constexpr std::uint64_t kLump = std::uint64_t{1} << 16;
  WorkBudget* budget_;
  std::uint64_t pending_ = 0;
};

}  // namespace Tarquell
