// help_window.cc -- the window that names the supported releases and shows the detection log

#include "app/help_window.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Text_Display.H>
#include <FL/Fl_Window.H>

#include "app/accessible.h"
#include "app/make_label.h"
#include "app/system_colors.h"
#include "app/wizard_page.h"
#include "arduino/detect_version.h"
#include "core/installer_state.h"

static void build_help_window(void) {
  Fl_Group::current(NULL); // a top-level window, not a child of the open group
  state.help_window = new PageWindow(400, 360);
  make_window_box(0, 0, 400, 60, FL_FLAT_BOX);
  make_window_label(200, 4, FL_HELVETICA_BOLD, 16, 1, "Supported Arduino Versions:");
  make_window_label(200, 26, FL_HELVETICA, 15, 1, supported_versions_text());
  make_box(0, 60, 400, 2, FL_THIN_DOWN_BOX);
  Fl_Text_Display *log_view = new Fl_Text_Display(32, 75, 336, 223);
  log_view->color(FL_BACKGROUND2_COLOR);
  log_view->textcolor(WINDOW_TEXT_COLOR);
  log_view->buffer(state.detection_log);
  // A long line (a folder's path, a refusal) is read in whole, not cut at the edge.
  log_view->wrap_mode(Fl_Text_Display::WRAP_AT_BOUNDS, 0);
  make_box(4, 312, 392, 2, FL_THIN_DOWN_BOX);
  Fl_Button *ok = new Fl_Button(155, 323, 90, 26);
  set_mnemonic_label(ok, "&Ok");
  ok->callback(hide_help);
  state.help_window->label("Pellixkit Help");
  state.help_window->end();
}

void show_help(Fl_Widget *, void *) {
  if (!state.help_window)
    build_help_window();
  state.help_window->show();
  accessible_window(state.help_window);
}

void hide_help(Fl_Widget *, void *) {
  if (state.help_window)
    state.help_window->hide();
}
