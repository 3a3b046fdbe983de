// last_error.cc -- record and read the latest error message

#include "install/last_error.h"

#include <stdarg.h>
#include <stdio.h>

#include "core/installer_state.h"

void set_error(const char *format, ...) {
  va_list args;
  va_start(args, format);
  vsnprintf(state.last_error, sizeof state.last_error, format, args);
  va_end(args);
}

const char *get_last_error(void) {
  return state.last_error;
}
