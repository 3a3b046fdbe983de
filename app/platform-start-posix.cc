// platform-start-posix.cc -- the X display and the process's signals

#include "app/platform_start.h"

#include <signal.h>
#include <stdio.h>

#include <FL/Fl.H>
#include <FL/x.H>

int platform_start(const char *program) {
  // A write cut short by a file size limit must fail like any other write,
  // with its message, instead of killing the installer.
  signal(SIGXFSZ, SIG_IGN);
  // Without a display there is no window to show; say so plainly instead of
  // the toolkit's terse failure.
  Display *display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr,
            "%s: cannot open the X display \"%s\".\n"
            "Run it on a desktop, or without one under a virtual display:\n"
            "  xvfb-run -a %s\n",
            program, XDisplayName(NULL), program);
    return -1;
  }
  // FLTK 1.4 takes an open display under a name of its own.
#if FL_API_VERSION >= 10400
  fl_x11_use_display(display);
#else
  fl_open_display(display);
#endif
  return 0;
}

int standard_output_open(void) {
  return 1;
}
