// file-closer-posix.cc -- written files closed at once: nothing scans them on close here

#include "install/file_closer.h"

#include <unistd.h>

#include "core/system_error.h"
#include "install/work_times.h"

int close_written_file(intptr_t file, int, const char *) {
  work_timer timer(WORK_CLOSES);
  if (close((int)file) == 0)
    return 0;
  keep_system_error();
  return -1;
}

int close_failed(void) {
  return 0;
}

int wait_for_closes(int *) {
  return 0;
}
