// platform-start-win32.cc -- Windows always has a desktop to show the window on

#include "app/platform_start.h"

#include <windows.h>

int platform_start(const char *) {
  return 0;
}

int standard_output_open(void) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  return out && out != INVALID_HANDLE_VALUE;
}
