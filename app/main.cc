// main.cc -- start-up: the payload, the log, the window and its six pages, then the event loop

#include <signal.h>
#include <stdio.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include "app/startup.h"
#include "core/installer_state.h"

// Without a display there is no window to show; say so plainly instead of
// the toolkit's terse failure.
static int open_display(const char *program) {
  Display *display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr,
            "%s: cannot open the X display \"%s\".\n"
            "Run it on a desktop, or without one under a virtual display:\n"
            "  xvfb-run -a %s\n",
            program, XDisplayName(NULL), program);
    return -1;
  }
  fl_open_display(display);
  return 0;
}

int main(int argc, char **argv) {
  // A write cut short by a file size limit must fail like any other write,
  // with its message, instead of killing the installer.
  signal(SIGXFSZ, SIG_IGN);
  if (open_display(argv[0]) != 0)
    return 1;

  build_main_window();
  state.main_window->show(argc, argv);
  state.main_window_handle = (uintptr_t)fl_xid(state.main_window);
  return Fl::run();
}
