// unattended_install.cc -- the wizard's installer switches: an install without its pages

#include "app/unattended_install.h"

#include <stdio.h>

#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>

#include "app/platform_start.h"
#include "app/system_colors.h"
#include "cli/cli_options.h"
#include "cli/exit_status.h"
#include "cli/progress.h"
#include "cli/unattended.h"
#include "install/last_error.h"

static const char PROGRAM[] = "pellixkit-installer";
static const char TITLE[] = "Pellixkit 1.27 Installer";

static Fl_Window *progress_window; // /SILENT's window, made at the run's first report
static Fl_Progress *progress_bar;  // entries installed of the run's entries
static Fl_Box *file_box;           // the entry installed last
static char file_label[1024];      // file_box's label

// The window cannot be closed: the folder is never left half installed.
static void on_progress_close(Fl_Widget *, void *) {}

static void build_progress_window(void) {
  progress_window = new Fl_Window(400, 110, TITLE);
  Fl_Box *heading = new Fl_Box(20, 10, 360, 25, "Installing Pellixkit 1.27 ...");
  heading->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
  progress_bar = new Fl_Progress(20, 40, 360, 25);
  progress_bar->minimum(0);
  progress_bar->selection_color(FL_SELECTION_COLOR);
  file_box = new Fl_Box(20, 70, 360, 25, file_label);
  file_box->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_CLIP);
  progress_window->end();
  progress_window->callback(on_progress_close);
  progress_window->show();
  take_system_colors();
}

// The engine's progress, drawn at once: the run does not return to an event loop.
static void on_progress(int handled, int total, const char *name) {
  if (handled < 0) {
    if (progress_window)
      progress_window->hide();
    Fl::check();
    return;
  }
  if (!progress_window)
    build_progress_window();
  progress_bar->maximum(total > 0 ? (float)total : 1.0f);
  progress_bar->value((float)handled);
  snprintf(file_label, sizeof file_label, "%s", name);
  file_box->redraw();
  Fl::check();
}

int wants_unattended_install(int argc, char **argv) {
  for (int i = 1; i < argc; i++) {
    if (looks_like_install_option(argv[i]))
      return 1;
  }
  return 0;
}

int run_unattended_install(int argc, char **argv) {
  CliOptions options;
  int understood = parse_cli_options(argc, argv, &options) == 0;
  int boxes = options.window == WINDOW_PROGRESS && !options.no_boxes;
  // Where standard output is lost, the usage and the reason are shown instead.
  if (boxes && !standard_output_open() && (!understood || options.action == ACTION_HELP)) {
    fl_message_title(TITLE);
    if (!understood) {
      fl_alert("%s\n\n%s /? lists the switches.", get_last_error(), PROGRAM);
      return EXIT_USAGE;
    }
    fl_message("%s", usage_text(PROGRAM).c_str());
    return EXIT_INSTALLED;
  }
  int windowed =
      understood && options.window == WINDOW_PROGRESS && options.action == ACTION_INSTALL;
  if (windowed) {
    if (platform_start(PROGRAM) != 0)
      return EXIT_USAGE;
    progress_listen(on_progress);
  }
  int status = unattended_main(PROGRAM, argc, argv);
  if (windowed && boxes && status != EXIT_INSTALLED) {
    fl_message_title(TITLE);
    fl_alert("Pellixkit 1.27 was not installed as asked: %s (exit status %d).%s",
             exit_status_meaning(status), status,
             options.log ? "\n\nThe log file tells the details." : "");
  }
  return status;
}
