// removal_window.cc -- the uninstaller's window: the question, the progress, the outcome

#include "uninstaller/removal_window.h"

#include <stdio.h>
#include <string.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Return_Button.H>

#include "app/accessible.h"
#include "app/layout.h"
#include "app/system_colors.h"
#include "app/wizard_page.h"
#include "core/installer_state.h"

static PageWindow *window;              // the window, made at the first show
static Fl_Box *text_box;                // the question, the heading of the progress, the outcome
static Fl_Progress *progress_bar;       // changes done of the removal's changes
static Fl_Box *file_box;                // the file or folder handled last
static Fl_Button *remove_button;        // "Remove", while the question is shown
static Fl_Return_Button *cancel_button; // "Cancel", then "Close": the default button
static char text_label[PATH_BUFFER_SIZE * 4]; // text_box's label
static char file_label[PATH_BUFFER_SIZE];     // file_box's label
static int answer = -1;                       // 1 Remove, 0 Cancel, -1 none yet
static int running;                           // 1 while the removal runs: the window stays

static void on_remove(Fl_Widget *, void *) {
  answer = 1;
}

static void on_cancel(Fl_Widget *, void *) {
  answer = 0;
}

// Esc and the close box: Cancel or Close, never while the removal runs.
static void on_close(Fl_Widget *, void *) {
  if (!running)
    answer = 0;
}

static void build_window(void) {
  window = new PageWindow(UNINSTALL_WINDOW.w, UNINSTALL_WINDOW.h);
  window->label("Remove Pellixkit 1.27");
  text_box = new Fl_Box(LAYOUT_XYWH(UNINSTALL_TEXT), text_label);
  text_box->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_WRAP | FL_ALIGN_CLIP);
  // Named for screen readers, not drawn.
  progress_bar = new Fl_Progress(LAYOUT_XYWH(UNINSTALL_PROGRESS), "Removal progress");
  progress_bar->labeltype(FL_NO_LABEL);
  progress_bar->selection_color(FL_SELECTION_COLOR);
  progress_bar->hide();
  file_box = new Fl_Box(LAYOUT_XYWH(UNINSTALL_FILE), file_label);
  file_box->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_CLIP);
  file_box->hide(); // shown with the progress only: an empty text is no use to a screen reader
  remove_button = new Fl_Button(LAYOUT_XYWH(UNINSTALL_REMOVE_BUTTON), "&Remove");
  remove_button->callback(on_remove);
  cancel_button = new Fl_Return_Button(LAYOUT_XYWH(UNINSTALL_CANCEL_BUTTON), "Cancel");
  cancel_button->callback(on_cancel);
  window->end();
  window->callback(on_close);
  // The program's one window: on Linux its elements go to the tests' tree file.
  state.main_window = window;
  window->show();
  take_system_colors();
  accessible_window(window);
}

// Sets the text and redraws, the window made first when needed.
static void show_text(const char *text) {
  if (!window)
    build_window();
  snprintf(text_label, sizeof text_label, "%s", text);
  text_box->redraw();
}

// Waits in the event loop until a button, Esc or the close box answers.
static int wait_for_answer(void) {
  answer = -1;
  while (answer < 0 && window->shown())
    Fl::wait();
  return answer > 0;
}

int ask_to_remove(const char *folder) {
  char text[sizeof text_label];
  snprintf(text, sizeof text,
           "Remove Pellixkit 1.27 from \"%s\"?\n\nThe folder gets back the files it held before "
           "the install. Files you changed since the install are kept.",
           folder);
  show_text(text);
  cancel_button->take_focus();
  return wait_for_answer();
}

void show_removal_progress(const char *folder, int done, int total, const char *current) {
  if (!running) {
    char text[sizeof text_label];
    snprintf(text, sizeof text, "Removing Pellixkit 1.27 from \"%s\"...", folder);
    show_text(text);
    running = 1;
    remove_button->hide();
    cancel_button->hide();
    progress_bar->show();
    file_box->show();
  }
  progress_bar->maximum(total > 0 ? (float)total : 1.0f);
  progress_bar->value((float)done);
  snprintf(file_label, sizeof file_label, "%s", current);
  file_box->redraw();
  Fl::check();
}

void show_removal_outcome(const char *text) {
  running = 0;
  show_text(text);
  // The kept files are listed where the progress was.
  text_box->resize(LAYOUT_XYWH(UNINSTALL_OUTCOME));
  file_box->hide();
  progress_bar->hide();
  remove_button->hide();
  cancel_button->label("&Close");
  cancel_button->show();
  cancel_button->take_focus();
  wait_for_answer();
}

void close_removal_window(void) {
  if (!window)
    return;
  window->hide();
  Fl::check();
}
