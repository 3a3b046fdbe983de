// self-copy-posix.cc -- on Linux the uninstaller runs where it is and deletes its own file

#include "uninstaller/self_copy.h"

#include <errno.h>
#include <limits.h>
#include <string.h>
#include <unistd.h>

#include "install/folder_below.h"
#include "install/last_error.h"
#include "uninstaller/uninstaller_options.h"

// Keeps the whole uninstall in the started process: no copy is asked for, run_copy only reports an
// error, and the program's file can be deleted while it still runs.
int runs_from_copy(const UninstallerOptions *) {
  return 0;
}

int run_copy(const UninstallerOptions *) {
  set_error("The uninstaller runs no copy of itself here.");
  return -1;
}

int started_program(const UninstallerOptions *, char *path) {
  ssize_t length = readlink("/proc/self/exe", path, PATH_BUFFER_SIZE - 1);
  // readlink adds no terminator and cuts long paths silently, so a completely filled buffer counts
  // as failure.
  if (length <= 0 || length >= PATH_BUFFER_SIZE - 1) {
    set_error("The uninstaller's own path is unknown: %s", strerror(errno));
    return -1;
  }
  path[length] = '\0';
  return 0;
}

void end_first_run(const UninstallerOptions *, int) {}

int delete_started_program(const char *name) {
  below_file found = delete_file_below(name);
  return found == BELOW_FILE_OK || found == BELOW_FILE_ABSENT ? 0 : -1;
}
