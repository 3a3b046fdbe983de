// startup.cc -- build the installer's window and pages

#include "app/startup.h"

#include <FL/Fl_Window.H>
#include <FL/Fl_Wizard.H>

#include "app/layout.h"
#include "app/navigation.h"
#include "app/pages.h"
#include "cli/removal_setup.h"
#include "core/detection_log.h"
#include "core/installer_state.h"
#include "payload/payload.h"

// Prepares the data before any widget, because building the pages already reads the payload and
// tests a folder, which needs the detection log.
void build_main_window(void) {
  payload_open();
  count_removal_room();
  create_detection_log();
  state.main_window = new Fl_Window(WINDOW_RECT.w, WINDOW_RECT.h, "Pellixkit 1.27 Installer");
  state.wizard = new Fl_Wizard(LAYOUT_XYWH(WINDOW_RECT));
  build_pages();
  // Each constructor made its group the current one, so the inner group is ended first.
  state.wizard->end();
  state.main_window->end();
  state.main_window->callback(on_window_close);
}
