// file-closer-win32.cc -- written files closed on a pool of threads, so that scans on close overlap
//
// The run hands each written file's handle over and goes on with the next
// file; CLOSE_THREADS threads, started on the first hand-over and kept for
// the life of the program, take the handles in turn and close them. A full
// queue makes the run wait for room, so no more than QUEUE_SIZE files are
// open at once.

#include "install/file_closer.h"

#include <stdio.h>

#include <windows.h>

#include "core/installer_state.h"
#include "core/system_error.h"
#include "install/last_error.h"
#include "install/work_times.h"

enum {
  CLOSE_THREADS = PELLIXKIT_CLOSE_THREADS, // 0: every file is closed at once
  QUEUE_SIZE = 64,                         // files handed over and not yet taken, at most
};

// A written file waiting for its close.
struct handed_file {
  HANDLE file;                 // its handle
  int index;                   // its payload entry
  char path[PATH_BUFFER_SIZE]; // its path below the Arduino folder
};

// The pool; every field is guarded by `lock`.
struct close_pool {
  SRWLOCK lock;                  // taken for every look at the pool
  CONDITION_VARIABLE handed;     // signalled when a file is handed over
  CONDITION_VARIABLE closed;     // signalled when a close returns
  handed_file queue[QUEUE_SIZE]; // the files waiting, from queue[head] on
  int head;                      // the next file to take
  int waiting;                   // files in the queue
  int closing;                   // files being closed by the threads now
  int threads;                   // threads started
  int idle;                      // threads waiting for a file
  int awaiting;                  // 1 while the run waits for room or for the last close
  int failed;                    // 1 once a close failed, until wait_for_closes says so
  handed_file failure;           // the first file that failed to close
  DWORD failure_error;           // why, as the system said
};

// Zero is SRWLOCK_INIT and CONDITION_VARIABLE_INIT, and an empty pool.
static close_pool pool;

// The work of each thread of the pool: closes the files handed over, in turn.
static DWORD WINAPI close_files(void *) {
  AcquireSRWLockExclusive(&pool.lock);
  for (;;) {
    pool.idle++;
    while (pool.waiting == 0)
      SleepConditionVariableSRW(&pool.handed, &pool.lock, INFINITE, 0);
    pool.idle--;
    handed_file taken = pool.queue[pool.head];
    pool.head = (pool.head + 1) % QUEUE_SIZE;
    pool.waiting--;
    pool.closing++;
    ReleaseSRWLockExclusive(&pool.lock);
    BOOL done;
    {
      work_timer timer(WORK_CLOSES);
      done = CloseHandle(taken.file);
    }
    DWORD error = done ? 0 : GetLastError();
    AcquireSRWLockExclusive(&pool.lock);
    pool.closing--;
    if (!done && !pool.failed) {
      pool.failed = 1;
      pool.failure = taken;
      pool.failure_error = error;
    }
    if (pool.awaiting)
      WakeAllConditionVariable(&pool.closed);
  }
}

// Starts the pool's threads, once (the pool's lock held).
// @returns 1 if one runs at least
static int start_threads(void) {
  static int tried;
  for (; !tried && pool.threads < CLOSE_THREADS; pool.threads++) {
    HANDLE thread = CreateThread(NULL, 0, close_files, NULL, 0, NULL);
    if (!thread)
      break;
    CloseHandle(thread);
  }
  tried = 1;
  return pool.threads > 0;
}

// @returns 0 if `file` closed here, -1 if not (reason kept)
static int close_now(HANDLE file) {
  work_timer timer(WORK_CLOSES);
  if (CloseHandle(file))
    return 0;
  keep_system_error();
  return -1;
}

int close_written_file(intptr_t file, int index, const char *path) {
  AcquireSRWLockExclusive(&pool.lock);
  if (!start_threads()) {
    ReleaseSRWLockExclusive(&pool.lock);
    return close_now((HANDLE)file);
  }
  if (pool.waiting == QUEUE_SIZE) {
    work_timer timer(WORK_WAITS);
    pool.awaiting = 1;
    while (pool.waiting == QUEUE_SIZE)
      SleepConditionVariableSRW(&pool.closed, &pool.lock, INFINITE, 0);
    pool.awaiting = 0;
  }
  handed_file *slot = &pool.queue[(pool.head + pool.waiting) % QUEUE_SIZE];
  slot->file = (HANDLE)file;
  slot->index = index;
  snprintf(slot->path, sizeof slot->path, "%s", path);
  pool.waiting++;
  // A thread that is closing takes the next file without being woken.
  if (pool.idle > 0)
    WakeConditionVariable(&pool.handed);
  ReleaseSRWLockExclusive(&pool.lock);
  return 0;
}

int close_failed(void) {
  AcquireSRWLockShared(&pool.lock);
  int failed = pool.failed;
  ReleaseSRWLockShared(&pool.lock);
  return failed;
}

int wait_for_closes(int *index) {
  AcquireSRWLockExclusive(&pool.lock);
  if (pool.waiting + pool.closing > 0) {
    work_timer timer(WORK_WAITS);
    pool.awaiting = 1;
    while (pool.waiting + pool.closing > 0)
      SleepConditionVariableSRW(&pool.closed, &pool.lock, INFINITE, 0);
    pool.awaiting = 0;
  }
  int failed = pool.failed;
  handed_file failure = pool.failure;
  DWORD error = pool.failure_error;
  pool.failed = 0;
  ReleaseSRWLockExclusive(&pool.lock);
  if (!failed)
    return 0;
  *index = failure.index;
  SetLastError(error);
  keep_system_error();
  set_error("Error closing file \"%s\".%s", failure.path, take_system_error());
  return -1;
}
