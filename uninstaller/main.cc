// main.cc -- pellixkit-uninstall: removes Pellixkit from the Arduino folder it was put in
//
// Apps & features runs it from its entry (install/apps_entry.h): without a
// switch it asks first and shows the progress and the outcome; /SILENT
// shows the progress; /VERYSILENT (or /S) shows nothing, and the exit
// status tells. On Windows the program that was started runs a copy of
// itself and ends with the copy's status (self_copy.h). The removal is the
// uninstall of pellixkit-install --uninstall (install/uninstall.h); once
// the folder is back, the entry and this program's file go too.

#include <stdio.h>
#include <string.h>

#include <FL/fl_ask.H>

#include "app/platform_start.h"
#include "cli/exit_status.h"
#include "core/installer_state.h"
#include "install/last_error.h"
#include "install/shown_path.h"
#include "uninstaller/removal_run.h"
#include "uninstaller/removal_window.h"
#include "uninstaller/self_copy.h"
#include "uninstaller/uninstaller_options.h"

static const char PROGRAM[] = "pellixkit-uninstall";

// Tells `text` where it can be seen: on standard error when it reaches
// someone or nothing may be shown, else in a message box.
static void tell(const UninstallerOptions *options, const char *text) {
  if (options->window == SHOW_NOTHING || options->no_boxes || standard_output_open()) {
    fprintf(stderr, "%s: %s\n", PROGRAM, text);
    return;
  }
  fl_message_title("Remove Pellixkit 1.27");
  fl_alert("%s", text);
}

// The removal from the folder of the uninstaller `program`, as `options` show it.
// @returns the exit status
static int remove_from_folder(const UninstallerOptions *options, const char *program) {
  char folder[PATH_BUFFER_SIZE];
  snprintf(folder, sizeof folder, "%s", program);
  *(strrchr(folder, '/') + 1) = '\0';
  int windowed = options->window != SHOW_NOTHING;
  char shown[PATH_BUFFER_SIZE];
  snprintf(shown, sizeof shown, "%s", shown_path(folder));
  // No display, or the question answered "Cancel": nothing is changed.
  if ((windowed && platform_start(PROGRAM) != 0) ||
      (options->window == SHOW_ALL && !ask_to_remove(shown))) {
    close_removal_window();
    end_first_run(options, EXIT_USAGE);
    return EXIT_USAGE;
  }
  removal_outcome outcome;
  int status = run_removal(folder, windowed ? show_removal_progress : NULL, &outcome);
  end_first_run(options, status);
  finish_removal(&outcome);
  if (options->window == SHOW_ALL)
    show_removal_outcome(outcome.text);
  else if (status != EXIT_INSTALLED)
    tell(options, outcome.text);
  else if (!windowed && outcome.text[0])
    fprintf(stderr, "%s\n", outcome.text);
  close_removal_window();
  return status;
}

int main(int argc, char **argv) {
  UninstallerOptions options;
  if (parse_uninstaller_options(argc, argv, &options) != 0) {
    char text[1200];
    snprintf(text, sizeof text, "%s\n\n%s", get_last_error(), uninstaller_usage());
    tell(&options, text);
    return EXIT_USAGE;
  }
  if (options.help) {
    if (standard_output_open())
      fputs(uninstaller_usage(), stdout);
    else
      tell(&options, uninstaller_usage());
    return EXIT_INSTALLED;
  }
  if (runs_from_copy(&options)) {
    int status = run_copy(&options);
    if (status < 0) {
      tell(&options, get_last_error());
      return EXIT_STOPPED;
    }
    return status;
  }
  char program[PATH_BUFFER_SIZE];
  if (started_program(&options, program) != 0) {
    tell(&options, get_last_error());
    end_first_run(&options, EXIT_STOPPED);
    return EXIT_STOPPED;
  }
  return remove_from_folder(&options, program);
}
