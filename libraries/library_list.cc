// library_list.cc -- the libraries page's check list, usable from the keyboard

#include "libraries/library_list.h"

#include <FL/Fl.H>

// Gives FLTK's check browser keyboard control by turning keys into line numbers. handle picks the
// line, make_current selects it with its tick kept, and toggle builds on that to flip the tick
// once. The selection goes through show_line, which scrolls first because FLTK looks items up by
// screen position. Current line, ticks and scroll position stay in the base class, so mouse and
// keyboard share them.
LibraryList::LibraryList(int x, int y, int w, int h) : Fl_Check_Browser(x, y, w, h) {}

// FLTK 1.4 renamed the vertical scroll position's calls.
int LibraryList::scroll_top(void) const {
#if FL_API_VERSION >= 10400
  return vposition();
#else
  return position();
#endif
}

void LibraryList::scroll_to(int top) {
#if FL_API_VERSION >= 10400
  vposition(top);
#else
  position(top);
#endif
}

// Lines of a check browser are all one height.
int LibraryList::row_height(void) const {
  return textsize() + 2;
}

void *LibraryList::show_line(int line) {
  if (line < 1 || line > nitems())
    return NULL;
  int bx, by, bw, bh;
  bbox(bx, by, bw, bh);
  int row = row_height();
  int top = (line - 1) * row;
  if (top < scroll_top())
    scroll_to(top);
  else if (top + row > scroll_top() + bh)
    scroll_to(top + row - bh);
  return Fl_Browser_::find_item(by - scroll_top() + top + row / 2);
}

void LibraryList::make_current(int line) {
  void *item = show_line(line);
  if (!item)
    return;
  // Selecting a line of a check browser flips its tick: flipped back here.
  int ticked = checked(line);
  deselect();
  // The 0 keeps select_only from running the callback; toggle and handle run it themselves.
  select_only(item, 0);
  checked(line, ticked);
  redraw();
}

void LibraryList::toggle(int line) {
  if (line < 1 || line > nitems())
    return;
  make_current(line);
  checked(line, !checked(line));
  set_changed();
  do_callback();
}

int LibraryList::line_box(int line, int *x, int *y, int *w, int *h) {
  if (line < 1 || line > nitems())
    return 0;
  int bx, by, bw, bh;
  bbox(bx, by, bw, bh);
  *x = bx;
  *y = by - scroll_top() + (line - 1) * row_height();
  *w = bw;
  *h = row_height();
  // A row that is only partly visible counts as in view.
  return *y + *h > by && *y < by + bh;
}

int LibraryList::handle(int event) {
  switch (event) {
  case FL_FOCUS:
  case FL_UNFOCUS:
    if (!Fl::visible_focus())
      return 0;
    if (event == FL_FOCUS && value() == 0)
      make_current(1);
    redraw();
    return 1;
  case FL_KEYBOARD:
    break;
  default:
    return Fl_Check_Browser::handle(event);
  }
  if (Fl::event_state() & (FL_SHIFT | FL_CTRL | FL_ALT | FL_META))
    return 0;
  int line = value();
  switch (Fl::event_key()) {
  case ' ':
    toggle(line ? line : 1);
    return 1;
  case FL_Up:
    line = line > 1 ? line - 1 : 1;
    break;
  case FL_Down:
    line = line < nitems() ? line + 1 : nitems();
    break;
  case FL_Home:
    line = 1;
    break;
  case FL_End:
    line = nitems();
    break;
  default:
    return 0;
  }
  // At the first or last line a key that leads no further runs no callback, but still counts as
  // handled.
  if (line != value()) {
    make_current(line);
    set_changed();
    do_callback();
  }
  return 1;
}
