// make_label.cc -- the boxes and button labels the pages and the help window are built from

#include "app/make_label.h"

#include <ctype.h>
#include <math.h>
#include <string.h>

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/fl_draw.H>

#include "app/system_colors.h"

// make_label sizes a box by measuring its text; make_white_box recolours what make_box returns.
Fl_Box *make_label(int x, int y, int font, int size, int centred, const char *text) {
  // fl_width and fl_height measure in the current font, so it is set first.
  fl_font(font, size);
  double width = fl_width(text);
  // A text 101 wide centred on 323 starts at 323 - 51 = 272, in a box 102 wide.
  int left = centred == 1 ? (int)(x - ceil(width * 0.5)) : x;
  Fl_Box *box = new Fl_Box(left, y, (int)(ceil(width) + 1), fl_height() + fl_descent(), text);
  box->box(FL_NO_BOX);
  box->labelfont(font);
  box->labelsize(size);
  box->align(centred ? FL_ALIGN_CENTER : FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
  return box;
}

Fl_Box *make_box(int x, int y, int w, int h, Fl_Boxtype type) {
  Fl_Box *box = new Fl_Box(x, y, w, h);
  box->box(type);
  return box;
}

Fl_Box *make_window_box(int x, int y, int w, int h, Fl_Boxtype type) {
  Fl_Box *box = make_box(x, y, w, h, type);
  box->color(FL_BACKGROUND2_COLOR);
  box->labelcolor(WINDOW_TEXT_COLOR);
  return box;
}

Fl_Box *make_window_label(int x, int y, int font, int size, int centred, const char *text) {
  Fl_Box *box = make_label(x, y, font, size, centred, text);
  box->labelcolor(WINDOW_TEXT_COLOR);
  return box;
}

void set_mnemonic_label(Fl_Button *button, const char *label) {
  button->label(label);
  const char *mark = strchr(label, '&');
  if (mark && mark[1])
    button->shortcut(FL_ALT | tolower((unsigned char)mark[1]));
}
