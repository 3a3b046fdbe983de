// passing-lock-win32.cc -- growing pauses between the tries of an operation on a held file

#include "install/passing_lock.h"

#include "core/installer_state.h"

static const DWORD WAIT_LIMIT_MS = 10000;   // the pauses of one operation, in all
static const DWORD FIRST_PAUSE_MS = 10;     // the first pause; each next one is twice as long
static const DWORD LONGEST_PAUSE_MS = 1000; // the longest pause
static const DWORD REPAINT_MS = 50;         // how long the window goes without repainting at most

int is_passing_lock(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
         error == ERROR_DELETE_PENDING;
}

int wait_to_retry(DWORD *waited, const char *name) {
  if (*waited >= WAIT_LIMIT_MS)
    return 0;
  DWORD pause = FIRST_PAUSE_MS;
  while (pause < LONGEST_PAUSE_MS && pause <= *waited)
    pause *= 2;
  if (pause > WAIT_LIMIT_MS - *waited)
    pause = WAIT_LIMIT_MS - *waited;
  *waited += pause;
  while (pause > 0) {
    DWORD slice = pause < REPAINT_MS ? pause : REPAINT_MS;
    Sleep(slice);
    pause -= slice;
    if (state.while_waiting)
      state.while_waiting(name);
  }
  return 1;
}
