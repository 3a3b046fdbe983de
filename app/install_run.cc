// install_run.cc -- the install run: payload entries in short slices of time, with progress
//
// Each slice installs entries for about 10 ms and then yields, so the window
// repaints and the progress bar moves many times a second, while an entry
// that is passed over costs no slice of its own.

#include "app/install_run.h"

#include <inttypes.h>
#include <stdio.h>
#include <string.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>
#include <FL/Fl_Wizard.H>
#include <FL/fl_ask.H>

#include "app/navigation.h"
#include "cli/removal_setup.h"
#include "core/installer_state.h"
#include "install/folder_below.h"
#include "install/folder_lock.h"
#include "install/install_steps.h"
#include "install/last_error.h"
#include "install/version_marker.h"
#include "install/write_paths.h"
#include "payload/payload.h"

static const double FINISH_DELAY = 0.0001;
static const double FAILURE_DELAY = 0.1;

double install_slice_seconds = 0.01;

// The Arduino folder a run holds, from Install to the run's end.
static held_folder install_folder = {-1, ""};

static void show_progress(int handled) {
  state.copy_progress->value((float)handled);
  state.copy_progress->redraw();
}

// Says which file the run waits for, one that another program holds, and
// lets the window repaint meanwhile.
static void repaint_while_waiting(const char *name) {
  static char text[PATH_BUFFER_SIZE + 100];
  snprintf(text, sizeof text,
           "Waiting for %s%s%s, which another program is using (for up to about 10 seconds)...",
           name ? "\"" : "a file", name ? name : "", name ? "\"" : "");
  state.copy_file_box->label(text);
  state.copy_file_box->redraw();
  Fl::check();
}

// Ends a run that has written nothing: the folder is let go, the reason is
// shown in place of the file name, and the buttons are usable again.
static void refuse_install(void) {
  unlock_arduino_folder();
  release_arduino_folder(&install_folder);
  state.copy_file_box->copy_label(get_last_error());
  state.copy_file_box->redraw();
  state.copy_status_box->label("Click Install to begin");
  state.install_button->activate();
  state.copy_back_button->activate();
  state.copy_cancel_button->activate();
  show_progress(0);
}

void show_install_space(void) {
  static char text[160];
  held_folder folder = {-1, ""};
  text[0] = '\0';
  if (hold_arduino_folder(state.arduino_dir, checked_identity_for(state.arduino_dir), &folder) ==
          0 &&
      measure_install_space(&folder) == 0)
    snprintf(text, sizeof text,
             "Pellixkit needs about %" PRIu64 " MB on this disk; %" PRIu64 " MB are free.",
             (state.install_needed + (1 << 20) - 1) >> 20, state.install_available >> 20);
  release_arduino_folder(&folder);
  state.copy_file_box->label(text);
  state.copy_file_box->redraw();
}

void on_install(Fl_Widget *, void *) {
  // Refused while another installation runs in the folder, or when the
  // folder checked on the folder page was moved or replaced since: the
  // buttons stay usable, so the user can try again later or cancel.
  const folder_identity *checked = checked_identity_for(state.arduino_dir);
  if (hold_arduino_folder(state.arduino_dir, checked, &install_folder) != 0 ||
      lock_arduino_folder(&install_folder) != 0) {
    refuse_install();
    return;
  }
  state.while_waiting = repaint_while_waiting;
  state.copy_file_box->label("");
  state.install_button->deactivate();
  state.copy_back_button->deactivate();
  state.copy_cancel_button->deactivate();
  state.install_index = 0;
  show_progress(0);
  state.copy_status_box->label("Files to be installed:");
  if (payload.count > 0)
    Fl::add_idle(install_step);
  else
    Fl::add_timeout(FINISH_DELAY, install_finish);
}

void install_step(void *) {
  int result = install_steps(&install_folder, install_slice_seconds);
  // The entry that failed, or the last one handled.
  int shown = result < 0 ? state.install_index : state.install_index - 1;
  const char *name = payload.names[shown];
  const char *slash = strrchr(name, '/');
  state.copy_file_box->label(slash ? slash + 1 : name);
  show_progress(state.install_index);
  if (result == 0)
    return; // the next slice runs once the window has handled its events and redrawn
  Fl::remove_idle(install_step);
  // Room or a held file the user can see to, then click Install again; a
  // place out of reach is a failure as an entry's is.
  if (result < 0 && (state.refusal == REFUSAL_NO_SPACE || state.refusal == REFUSAL_IN_USE))
    refuse_install();
  else if (result < 0)
    Fl::add_timeout(FAILURE_DELAY, install_failed);
  else
    Fl::add_timeout(FINISH_DELAY, install_finish);
}

void install_finish(void *) {
  removal_setup removal = set_up_removal(&install_folder);
  unlock_arduino_folder();
  release_arduino_folder(&install_folder);
  if (state.finished_driver_box)
    state.finished_driver_box->label(state.driver_installed ? "USB serial driver: installed"
                                                            : "USB serial driver: skipped");
  state.wizard->next();
  focus_page();
  show_progress(0);
  // The install is done either way; only a failure is worth a message.
  if (removal == REMOVAL_FAILED) {
    fl_message_title("Pellixkit 1.27 Installer");
    fl_alert("%s", removal_setup_text(removal));
  }
}

void install_failed(void *) {
  unlock_arduino_folder();
  release_arduino_folder(&install_folder);
  state.copy_cancel_button->activate();
  state.copy_status_box->label("ERROR !!!");
  state.copy_file_box->hide();
  state.copy_failure_text->text(install_advice());
  state.copy_failure_view->show();
  // The failure is what the user must hear first, and the view scrolls.
  state.copy_failure_view->take_focus();
}
