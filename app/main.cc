// main.cc -- start-up: the payload, the log, the window and its six pages, then the event loop

#include <signal.h>
#include <stdio.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/Fl_Wizard.H>
#include <FL/x.H>

#include "app/detection_log.h"
#include "app/installer_state.h"
#include "app/pages.h"
#include "payload/payload.h"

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

  payload_fixup();
  create_detection_log();
  state.main_window = new Fl_Window(500, 360, "Pellixkit 1.27 Installer");
  state.wizard = new Fl_Wizard(0, 0, 500, 360);
  build_pages();
  state.wizard->end();
  state.main_window->end();
  state.main_window->show(argc, argv);
  state.main_window_handle = (uintptr_t)fl_xid(state.main_window);
  return Fl::run();
}
