// console-posix.cc -- a terminal shows the bytes it is given; names stay as they are

#include "cli/console.h"

void console_start(void) {}
