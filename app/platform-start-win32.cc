// platform-start-win32.cc -- Windows always has a desktop to show the window on

#include "app/platform_start.h"

int platform_start(const char *) {
  return 0;
}
