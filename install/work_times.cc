// work_times.cc -- where an install run's time goes, by kind of work

#include "install/work_times.h"

#include <atomic>
#include <chrono>

// Atomic, so that timers ending on several threads at once lose no addition.
static std::atomic<uint64_t> totals[WORK_COUNT]; // nanoseconds of each kind

// Indexed by run_work, so the order must match; a kind left without a name here reads as a null
// pointer.
static const char *const names[WORK_COUNT] = {
    "checks", "walks", "creates", "writes", "closes", "waits", "jars", "record", "unpacks",
};

static uint64_t now(void) {
  return (uint64_t)std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

work_timer::work_timer(run_work kind) : work(kind), start(now()) {}

// Nested timers each add their full span, so shared time counts twice.
work_timer::~work_timer() {
  totals[work] += now() - start;
}

double work_seconds(run_work work) {
  return (double)totals[work] / 1e9;
}

const char *work_name(run_work work) {
  return names[work];
}

// A timer still running here later adds its whole span, including the time before the reset.
void reset_work_times(void) {
  for (std::atomic<uint64_t> &total : totals)
    total = 0;
}
