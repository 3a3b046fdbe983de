// startup.cc -- build the installer's window and pages

#include "app/startup.h"

#include <FL/Fl_Window.H>
#include <FL/Fl_Wizard.H>

#include "app/navigation.h"
#include "app/pages.h"
#include "core/detection_log.h"
#include "core/installer_state.h"
#include "payload/payload.h"

// Prepares the payload and the log before build_pages(), because the folder test made there
// already uses both.
void build_main_window(void) {
  payload_fixup();
  create_detection_log();
  state.main_window = new Fl_Window(500, 360, "Pellixkit 1.27 Installer");
  state.wizard = new Fl_Wizard(0, 0, 500, 360);
  build_pages();
  // Each constructor made its group the current one; ending them, innermost first, keeps widgets
  // created later out of both.
  state.wizard->end();
  state.main_window->end();
  state.main_window->callback(on_window_close);
}
