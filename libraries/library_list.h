// library_list.h -- the libraries page's check list, usable from the keyboard

#ifndef PELLIXKIT_LIBRARIES_LIBRARY_LIST_H
#define PELLIXKIT_LIBRARIES_LIBRARY_LIST_H

#include <FL/Fl_Check_Browser.H>

// FLTK's check browser answers the mouse only and refuses the keyboard
// focus. This one takes the focus (drawn as a dotted frame round the
// current line), moves the current line with the arrow keys, Home and End,
// and ticks or clears it with Space; each change runs the callback, as a
// click does.
class LibraryList : public Fl_Check_Browser {
public:
  LibraryList(int x, int y, int w, int h);
  int handle(int event) override;

  // Makes `line` (from 1) the current line, scrolled into view, leaving
  // its tick as it is. A line out of range does nothing.
  void make_current(int line);

  // What a click on `line` (from 1) does: makes it current, flips its
  // tick and runs the callback. A line out of range does nothing.
  void toggle(int line);

  // Where `line` (from 1) is drawn, in window coordinates, as it is
  // scrolled now. @returns 1 if the line is in view, 0 if not
  int line_box(int line, int *x, int *y, int *w, int *h);

private:
  // @returns how far the lines are scrolled up, in pixels
  int scroll_top(void) const;
  // Scrolls the lines up by `top` pixels.
  void scroll_to(int top);
  // @returns the height of every line, in pixels
  int row_height(void) const;
  // Scrolls `line` (from 1) into view. @returns its item, or null when
  // there is no such line
  void *show_line(int line);
};

#endif
