// system-error-posix.cc -- the reason of a failed call, from errno

#include "core/system_error.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

static int kept; // the errno kept, 0 when none

void keep_system_error(void) {
  kept = errno;
}

const char *take_system_error(void) {
  static char sentence[160];
  sentence[0] = '\0';
  if (kept != 0)
    snprintf(sentence, sizeof sentence, " %s.", strerror(kept));
  kept = 0;
  return sentence;
}
