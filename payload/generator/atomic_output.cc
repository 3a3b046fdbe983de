// atomic_output.cc -- write to a temporary file, then rename it into place

#include "payload/generator/atomic_output.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "install/last_error.h"
#include "payload/generator/generator_state.h"

// @returns 0 if the stream and its file were written and closed, -1 if not
static int finish(FILE *out, const char *path, int emitted) {
  int failed = emitted != 0;
  if (fflush(out) != 0 || ferror(out)) {
    if (!failed)
      set_error("cannot write \"%s\": %s", path, strerror(errno));
    failed = 1;
  }
  if (fclose(out) != 0 && !failed) {
    set_error("cannot write \"%s\": %s", path, strerror(errno));
    failed = 1;
  }
  return failed ? -1 : 0;
}

int write_output(const char *dir, const char *file, int (*emit)(FILE *out)) {
  char *final_path = format_string("%s/%s", dir, file);
  char *temp_path = format_string("%s/.%s.XXXXXX", dir, file);
  int result = -1;
  int fd = mkstemp(temp_path);
  // mkstemp makes the file private; outputs are ordinary build files.
  if (fd >= 0)
    fchmod(fd, 0644);
  FILE *out = fd < 0 ? NULL : fdopen(fd, "w");
  if (!out) {
    set_error("cannot create a file in \"%s\": %s", dir, strerror(errno));
    if (fd >= 0)
      close(fd);
  } else if (finish(out, temp_path, emit(out)) == 0) {
    if (rename(temp_path, final_path) == 0)
      result = 0;
    else
      set_error("cannot replace \"%s\": %s", final_path, strerror(errno));
  }
  if (result != 0 && fd >= 0)
    unlink(temp_path);
  free(final_path);
  free(temp_path);
  return result;
}
