// help_window.cc -- the window that names the supported releases and shows the detection log

#include "app/help_window.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Text_Display.H>
#include <FL/Fl_Window.H>

#include "app/accessible.h"
#include "app/layout.h"
#include "app/make_label.h"
#include "app/system_colors.h"
#include "app/wizard_page.h"
#include "arduino/detect_version.h"
#include "core/installer_state.h"

static void build_help_window(void) {
  Fl_Group::current(NULL); // a top-level window, not a child of the open group
  state.help_window = new PageWindow(HELP_WINDOW.w, HELP_WINDOW.h);
  make_window_box(LAYOUT_XYWH(HELP_BACKGROUND), FL_FLAT_BOX);
  make_window_label(HELP_TITLE.x, HELP_TITLE.y, FL_HELVETICA_BOLD, 16, 1,
                    "Supported Arduino Versions:");
  make_window_label(HELP_RELEASES.x, HELP_RELEASES.y, FL_HELVETICA, 15, 1,
                    supported_versions_text());
  make_box(LAYOUT_XYWH(HELP_HEADER_RULE), FL_THIN_DOWN_BOX);
  Fl_Text_Display *log_view = new Fl_Text_Display(LAYOUT_XYWH(HELP_LOG));
  log_view->color(FL_BACKGROUND2_COLOR);
  log_view->textcolor(WINDOW_TEXT_COLOR);
  log_view->buffer(state.detection_log);
  // A long line (a folder's path, a refusal) is read in whole, not cut at the edge.
  log_view->wrap_mode(Fl_Text_Display::WRAP_AT_BOUNDS, 0);
  make_box(LAYOUT_XYWH(HELP_FOOTER_RULE), FL_THIN_DOWN_BOX);
  Fl_Button *ok = new Fl_Button(LAYOUT_XYWH(HELP_OK_BUTTON));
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
  // on_cancel calls this even when help was never opened, so the pointer can be null.
  if (state.help_window)
    state.help_window->hide();
}
