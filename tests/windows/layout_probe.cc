// layout_probe.cc -- the wizard as the installer shows it, each label measured at its scale
//
// Shows the window, then walks the six pages, the help window and the copy
// page after a failed run, and measures each widget's label with FLTK's own
// text measuring while the window's scale is in force (fl_width of a scaled
// font, in FLTK units). A label fits when its text, wrapped where the widget
// wraps it, is no larger than the widget's label area: the widget less its
// frame, the return arrow of a default button or the mark of a round
// button; a text that runs on below a widget without a box must end above
// the rule over the buttons. Prints one line a label, "fits" or "CUT", then
// the window's client size in pixels and the scale. A button made too
// narrow on purpose checks that the measure sees a cut text.
// Exit status: 0 when every label fits and the control is cut, 1 if not.

#include <stdio.h>
#include <windows.h>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/Fl_Wizard.H>
#include <FL/fl_draw.H>
#include <FL/platform.H>

#include "app/help_window.h"
#include "app/install_run.h"
#include "app/layout.h"
#include "app/platform_start.h"
#include "app/startup.h"
#include "core/installer_state.h"
#include "driver/driver_page.h"
#include "install/last_error.h"

// The top of the rule above the buttons, on every page and in the help window.
static const int FOOTER_RULE_Y = FOOTER_RULE.y;
static_assert(FOOTER_RULE.y == HELP_FOOTER_RULE.y, "the help window's rule stands as the pages'");

// The size of the area FLTK draws `widget`'s label in, in FLTK units: the
// widget less its frame, less the arrow of a default button or the mark
// of a round or check button before the label.
static void label_area(Fl_Widget *widget, int *w, int *h) {
  int dx = Fl::box_dx(widget->box());
  *w = widget->w() - Fl::box_dw(widget->box());
  *h = widget->h() - Fl::box_dh(widget->box());
  if (dynamic_cast<Fl_Return_Button *>(widget)) {
    int arrow = widget->h() < widget->w() / 3 ? widget->h() : widget->w() / 3;
    *w = widget->w() - (dx + arrow + dx);
  } else if (Fl_Light_Button *light = dynamic_cast<Fl_Light_Button *>(widget)) {
    int mark = light->labelsize() > 25 ? 25 : light->labelsize();
    int before = dx + 2 + mark + 2;
    *w = widget->w() - before - dx;
  }
  // A widget that draws no box lets its top-aligned text run on below it,
  // over nothing, down to the rule above the buttons.
  if (widget->box() == FL_NO_BOX && (widget->align() & FL_ALIGN_TOP))
    *h = FOOTER_RULE_Y - widget->y();
}

static int cut_count;

// Measures `widget`'s label as FLTK draws it; prints the verdict.
// @returns 1 if it fits, 0 if it is cut
static int label_fits(const char *where, Fl_Widget *widget) {
  int w, h;
  label_area(widget, &w, &h);
  int wrap_width = 0;
  if (widget->align() & FL_ALIGN_WRAP) {
    // FLTK wraps a left- or right-aligned text 3 units in from each side.
    wrap_width = w > 11 && (widget->align() & (FL_ALIGN_LEFT | FL_ALIGN_RIGHT)) ? w - 6 : w;
  }
  int text_w = wrap_width, text_h = 0;
  fl_font(widget->labelfont(), widget->labelsize());
  fl_measure(widget->label(), text_w, text_h, 0);
  int fits = text_w <= w && text_h <= h;
  char shown[48];
  snprintf(shown, sizeof shown, "%s", widget->label());
  for (char *c = shown; *c; c++)
    if (*c == '\n')
      *c = ' ';
  printf("%s: \"%s\" needs %dx%d, has %dx%d: %s\n", where, shown, text_w, text_h, w, h,
         fits ? "fits" : "CUT");
  return fits;
}

// Checks every labelled widget below `group`, hidden ones too (the driver
// page shows its buttons later).
static void check_group(const char *where, Fl_Group *group) {
  for (int i = 0; i < group->children(); i++) {
    Fl_Widget *child = group->child(i);
    if (child->label() && child->label()[0] && !label_fits(where, child))
      cut_count++;
    if (child->as_group())
      check_group(where, child->as_group());
  }
}

// Shows `window`, lets FLTK draw it, and selects its scale for measuring.
static void draw_now(Fl_Window *window) {
  window->show();
  Fl::flush();
  while (Fl::ready())
    Fl::check();
  window->make_current();
}

static const char *const PAGE_NAMES[] = {"welcome",   "driver", "folder",
                                         "libraries", "copy",   "finished"};

int main(int argc, char **argv) {
  if (platform_start(argv[0]) != 0)
    return 1;
  build_main_window();
  state.main_window->show(argc, argv);
  for (int page = 0; page < state.wizard->children(); page++) {
    state.wizard->value(state.wizard->child(page));
    if (page == 1)
      check_driver_page(NULL); // the texts and buttons the check leaves
    draw_now(state.main_window);
    check_group(PAGE_NAMES[page], (Fl_Group *)state.wizard->child(page));
  }

  show_help(NULL, NULL);
  draw_now(state.help_window);
  check_group("help", state.help_window);
  hide_help(NULL, NULL);

  state.wizard->value(state.wizard->child(4));
  set_error("Cannot write \"C:\\Program Files (x86)\\Arduino\\hardware\\pellix\\avr\\"
            "boards.txt\": Access is denied.");
  install_failed(NULL);
  draw_now(state.main_window);
  check_group("failure", (Fl_Group *)state.wizard->child(4));

  RECT client = {0, 0, 0, 0}; // as it stays when the window has none
  GetClientRect(fl_xid(state.main_window), &client);
  printf("window: %ldx%ld pixels, scale %.2f\n", client.right - client.left,
         client.bottom - client.top, Fl::screen_scale(state.main_window->screen_num()));

  Fl_Group::current(NULL);
  Fl_Window control(200, 50);
  Fl_Button narrow(10, 10, 60, 26, "Skip Driver Install");
  control.end();
  draw_now(&control);
  int control_cut = !label_fits("control", &narrow);
  printf("cut: %d; control %s\n", cut_count, control_cut ? "cut, as it must be" : "NOT cut");
  return cut_count == 0 && control_cut ? 0 : 1;
}
