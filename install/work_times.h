// work_times.h -- where an install run's time goes, by kind of work
//
// The run adds the time of each piece of work to its kind's total, so that
// a slow install can be told apart from a slow disk, a slow folder walk or
// a busy virus scanner (whose work shows in the closes). Totals count every
// thread: closes done on other threads may add up to more than the run's
// wall time.

#ifndef PELLIXKIT_INSTALL_WORK_TIMES_H
#define PELLIXKIT_INSTALL_WORK_TIMES_H

#include <stdint.h>

enum run_work {
  WORK_CHECKS,  // the check before the first write: its walks, looks and jar opens
  WORK_WALKS,   // opening and creating the folders files go into
  WORK_CREATES, // creating or opening the files
  WORK_WRITES,  // writing their bytes
  WORK_CLOSES,  // closing them
  WORK_WAITS,   // waiting for closes done on other threads
  WORK_JARS,    // reading, patching and writing jars
  WORK_RECORD,  // keeping what the run is about to change in the undo record
  WORK_UNPACKS, // waiting for the payload's bytes to be unpacked
  WORK_COUNT,
};

// Adds the time from its making to its end to the total of `work`.
struct work_timer {
  explicit work_timer(run_work work);
  ~work_timer();
  run_work work;  // the kind of work timed
  uint64_t start; // when it began, in nanoseconds of a steady clock
};

// @returns the seconds spent in `work` since the last reset_work_times
double work_seconds(run_work work);

// @returns the name of `work` in the log's times line ("checks", "walks", ...)
const char *work_name(run_work work);

// Sets every total to 0.
void reset_work_times(void);

#endif
