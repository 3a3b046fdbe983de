// wizard_page.cc -- a page of the wizard: Tab, Enter and the focus mark as Windows has them

#include "app/wizard_page.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Light_Button.H>
#include <FL/fl_draw.H>

enum { FRAME_WIDTH = 2 };

WizardPage::WizardPage(int x, int y, int w, int h) : Fl_Group(x, y, w, h) {}

// @returns the index of `group`'s child that has the focus, or -1
static int focused_child(Fl_Group *group) {
  for (int i = 0; i < group->children(); i++)
    if (group->child(i) == Fl::focus())
      return i;
  return -1;
}

// Moves the focus `step` controls on (1 or -1), round the ends.
// @returns 1
static int cycle_focus(Fl_Group *group, int step) {
  int count = group->children();
  int from = focused_child(group);
  if (from < 0)
    from = step > 0 ? -1 : count;
  for (int n = 1; n <= count; n++) {
    Fl_Widget *child = group->child(((from + step * n) % count + count) % count);
    if (!dynamic_cast<Fl_Box *>(child) && child->take_focus())
      return 1;
  }
  return 1;
}

// @returns the push button that has the focus in `group`, or null: round
// and check buttons leave Enter to the default button, as on Windows
static Fl_Button *focused_push_button(Fl_Group *group) {
  int i = focused_child(group);
  Fl_Button *button = i >= 0 ? dynamic_cast<Fl_Button *>(group->child(i)) : NULL;
  if (!button || dynamic_cast<Fl_Light_Button *>(button) || button->type() != FL_NORMAL_BUTTON)
    return NULL;
  return button;
}

int page_keys(Fl_Group *group) {
  int key = Fl::event_key();
  int modifiers = Fl::event_state() & (FL_CTRL | FL_ALT | FL_META);
  if (key == FL_Tab && !modifiers)
    return cycle_focus(group, Fl::event_shift() ? -1 : 1);
  if ((key == FL_Enter || key == FL_KP_Enter) && !modifiers) {
    Fl_Button *button = focused_push_button(group);
    if (!button || !button->active_r())
      return 0;
    button->do_callback();
    return 1;
  }
  return 0;
}

int WizardPage::handle(int event) {
  if (event == FL_KEYBOARD && page_keys(this))
    return 1;
  return Fl_Group::handle(event);
}

void draw_focus_frame(Fl_Group *group) {
  int i = focused_child(group);
  if (i < 0 || !group->child(i)->visible())
    return;
  Fl_Widget *widget = group->child(i);
  // Inside the widget, where its own redraw clears the frame when the focus
  // leaves; within the bevel of a framed widget.
  int inset = widget->box() == FL_NO_BOX ? 0 : Fl::box_dx(widget->box());
  fl_color(FL_SELECTION_COLOR);
  fl_line_style(FL_SOLID, FRAME_WIDTH);
  fl_rect(widget->x() + inset + FRAME_WIDTH / 2, widget->y() + inset + FRAME_WIDTH / 2,
          widget->w() - 2 * inset - FRAME_WIDTH + 1, widget->h() - 2 * inset - FRAME_WIDTH + 1);
  fl_line_style(0);
}

void WizardPage::draw() {
  Fl_Group::draw();
  draw_focus_frame(this);
}

PageWindow::PageWindow(int w, int h) : Fl_Window(w, h) {}

int PageWindow::handle(int event) {
  if (event == FL_KEYBOARD && page_keys(this))
    return 1;
  return Fl_Window::handle(event);
}

void PageWindow::draw() {
  Fl_Window::draw();
  draw_focus_frame(this);
}
