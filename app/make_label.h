// make_label.h -- borderless label boxes sized to their text

#ifndef PELLIXKIT_APP_MAKE_LABEL_H
#define PELLIXKIT_APP_MAKE_LABEL_H

class Fl_Box;

// Creates, in the current group, a box just large enough for `text` in
// `font` at `size`: centred on x when `centred` is 1, else starting at x.
// `text` must live as long as the box.
// @returns the new box
Fl_Box *make_label(int x, int y, int font, int size, int centred, const char *text);

#endif
