// main.cc -- start-up: the payload's check, the log, the window and its six pages, then the event
// loop; or, with installer switches, the install without pages

#include <stdint.h>
#include <stdio.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/x.H>

#include "app/accessible.h"
#include "app/navigation.h"
#include "app/platform_start.h"
#include "app/startup.h"
#include "app/system_colors.h"
#include "app/unattended_install.h"
#include "core/installer_state.h"
#include "install/last_error.h"
#include "payload/payload.h"

// Tells why the program cannot start, in a message box and on the error output.
// @returns the exit status
static int refuse_start(void) {
  fprintf(stderr, "pellixkit-installer: %s\n", get_last_error());
  fl_message_title("Pellixkit 1.27 Installer");
  fl_alert("%s", get_last_error());
  return 2;
}

int main(int argc, char **argv) {
  // An administrator's switches install without the pages, and need no display for /VERYSILENT.
  if (wants_unattended_install(argc, argv))
    return run_unattended_install(argc, argv);
  if (platform_start(argv[0]) != 0)
    return 1;
  // A damaged program shows no page: nothing of it can be trusted. The
  // whole check runs while the window is built.
  if (payload_open() < 0)
    return refuse_start();
  payload_check_ahead();
  build_main_window();
  if (payload_check() < 0)
    return refuse_start();
  state.main_window->show(argc, argv);
  take_system_colors();
  // The HWND on Windows: the parent of the dialogs the driver update opens.
  state.main_window_handle = (uintptr_t)fl_xid(state.main_window);
  accessible_window(state.main_window);
  focus_page();
  return Fl::run();
}
