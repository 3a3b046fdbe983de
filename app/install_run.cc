// install_run.cc -- the install run: one payload entry per timer tick, with progress
//
// One entry per tick keeps every callback short, so the window repaints and
// the progress bar moves while thousands of files are written.

#include "app/install_run.h"

#include <string.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Wizard.H>

#include "core/installer_state.h"
#include "install/routing.h"
#include "install/version_marker.h"
#include "payload/payload.h"

static const double START_DELAY = 0.01;
static const double STEP_DELAY = 0.0001;
static const double FAILURE_DELAY = 0.1;

static void show_progress(int handled) {
  state.copy_progress->value((float)handled);
  state.copy_progress->redraw();
}

void on_install(Fl_Widget *, void *) {
  state.install_button->deactivate();
  state.copy_back_button->deactivate();
  state.copy_cancel_button->deactivate();
  state.install_index = 0;
  show_progress(0);
  state.copy_status_box->label("Files to be installed:");
  Fl::add_timeout(START_DELAY, payload.count > 0 ? install_step : install_finish);
}

void install_step(void *) {
  const char *name = payload.names[state.install_index];
  const char *slash = strrchr(name, '/');
  state.copy_file_box->label(slash ? slash + 1 : name);
  if (install_entry(state.arduino_dir, state.install_index) < 0) {
    Fl::add_timeout(FAILURE_DELAY, install_failed);
    return;
  }
  state.install_index++;
  show_progress(state.install_index);
  Fl::add_timeout(STEP_DELAY, state.install_index < payload.count ? install_step : install_finish);
}

void install_finish(void *) {
  state.wizard->next();
  show_progress(0);
}

void install_failed(void *) {
  state.copy_cancel_button->activate();
  state.copy_status_box->label("ERROR !!!");
  state.copy_file_box->label(install_advice());
}
