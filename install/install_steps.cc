// install_steps.cc -- install payload entries until a slice of time is used

#include "install/install_steps.h"

#include <stdio.h>

#include <chrono>

#include "core/installer_state.h"
#include "install/file_closer.h"
#include "install/folder_below.h"
#include "install/install_events.h"
#include "install/jar_batch.h"
#include "install/last_error.h"
#include "install/routing.h"
#include "install/undo_record.h"
#include "install/work_times.h"
#include "install/write_paths.h"
#include "payload/payload.h"

// The run stops at entry `index`.
// @returns -1
static int stop_at(int index) {
  state.install_index = index;
  jar_route ignored;
  route_entry(index, &ignored); // the failure advice reads the hint of that entry
  return -1;
}

// Waits for the files handed over to be closed.
// @returns 0 if each one closed, -1 if the run stops at the first that did
// not (reason in last_error)
static int closes_done(void) {
  int failed;
  return wait_for_closes(&failed) == 0 ? 0 : stop_at(failed);
}

// Writes the waiting jar members; on failure the run goes back to the
// batch's first entry, as if that entry had failed alone.
// @returns 0 if written or none waited, -1 if the jar could not be written
static int write_batch(void) {
  int first;
  return jar_batch_write(&first) == 0 ? 0 : stop_at(first);
}

// Puts a class entry into the batch. When the jar refuses it, the members
// already waiting are written first, so that every entry before it is
// installed when the run stops there.
// @returns 0 if the entry is in the batch, -1 if the run stops (reason in
// last_error, install_index at the entry that failed)
static int add_to_batch(const held_folder *root, const jar_route *jar, int index) {
  if (jar_batch_add(root, jar->member, index, jar->jar) == 0)
    return 0;
  char message[LAST_ERROR_SIZE];
  snprintf(message, sizeof message, "%s", get_last_error());
  if (write_batch() < 0)
    return -1;
  set_error("%s", message);
  return stop_at(index);
}

// @returns 1 if the run only tells its watcher what it would change, else 0
static int only_checks(void) {
  return state.install_watcher && state.install_watcher->check_only;
}

// @returns the first entry whose bytes the run still needs: none before
// the end of a run that only checks (its watcher may compare the bytes told
// once the run is over), else the first member waiting for its jar's
// rewrite, else the next entry
static int first_needed(void) {
  if (only_checks())
    return 0;
  return jar_batch_pending() && state.jar_batch_count > 0 ? state.jar_batch_members[0].index
                                                          : state.install_index;
}

// The payload's check and check_write_paths, timed as the checks.
static int timed_check(const held_folder *root) {
  work_timer timer(WORK_CHECKS);
  return payload_check() < 0 ? -1 : check_write_paths(root);
}

// payload_wait, its time counted.
static int waited_payload(int index) {
  work_timer timer(WORK_UNPACKS);
  return payload_wait(index);
}

// write_undo_record, timed as the record's work; a record that cannot be
// written refuses the run before its first change.
// @returns 0, or -1 (reason in last_error)
static int timed_record(const held_folder *root) {
  work_timer timer(WORK_RECORD);
  if (write_undo_record(root) == 0)
    return 0;
  char message[LAST_ERROR_SIZE];
  snprintf(message, sizeof message, "%s", get_last_error());
  set_error("%s Nothing was installed.", message);
  state.refusal = REFUSAL_UNREACHABLE;
  return -1;
}

// install_steps without closing the folders when the run ends.
static int run_steps(const held_folder *root, double seconds) {
  typedef std::chrono::steady_clock clock;
  const clock::time_point end = clock::now() + std::chrono::duration_cast<clock::duration>(
                                                   std::chrono::duration<double>(seconds));
  if (state.install_index == 0) {
    state.refusal = REFUSAL_NONE;
    jar_batch_discard(); // left by a run that was abandoned: that jar stays as it was
    reset_work_times();
    // A run that writes would stop at a place it cannot reach, half done.
    if (!only_checks() && (timed_check(root) < 0 || timed_record(root) < 0)) {
      // No entry was routed: the scanners' advice only for a jar refused.
      state.antivirus_hint = state.refusal == REFUSAL_JAR;
      return -1;
    }
  }
  int handled = 0;
  while (state.install_index < payload.count) {
    int index = state.install_index;
    // The version marker, the table's last entry, is written once every
    // file before it is closed.
    if ((close_failed() || index == payload.count - 1) && closes_done() < 0)
      return -1;
    if (waited_payload(index) < 0)
      return stop_at(index);
    jar_route jar;
    entry_kind kind = route_entry(index, &jar);
    if (kind != ENTRY_PASSED_OVER && jar_batch_pending() &&
        !(kind == ENTRY_JAR_MEMBER && jar_batch_is_for(root, jar.jar))) {
      // The rewrite gets a slice of its own, so the window can repaint first.
      if (handled > 0)
        return 0;
      if (write_batch() < 0)
        return -1;
    }
    if (kind == ENTRY_JAR_MEMBER) {
      if (add_to_batch(root, &jar, index) < 0)
        return -1;
    } else if (kind == ENTRY_FOLDER && install_entry(root, index) < 0) {
      return -1;
    }
    state.install_index++;
    handled++;
    payload_release(first_needed());
    if (clock::now() >= end)
      break;
  }
  if (state.install_index < payload.count)
    return 0;
  if (jar_batch_pending() && handled > 0)
    return 0;
  return write_batch() < 0 ? -1 : 1;
}

int install_steps(const held_folder *root, double seconds) {
  int result = run_steps(root, seconds);
  if (result > 0 && closes_done() < 0)
    result = -1;
  if (result < 0) {
    // Nothing stays open after a run that stopped; its own failure is the one told.
    char message[LAST_ERROR_SIZE];
    snprintf(message, sizeof message, "%s", get_last_error());
    int ignored;
    if (wait_for_closes(&ignored) < 0)
      set_error("%s", message);
  }
  // Folders held open could be neither renamed nor deleted on Windows; the
  // unpacked payload is let go, and a later run unpacks it again.
  if (result != 0) {
    if (!only_checks())
      payload_release(payload.count);
    leave_folder(SLOT_WRITES);
    leave_folder(SLOT_JAR);
  }
  return result;
}
