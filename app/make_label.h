// make_label.h -- the boxes and button labels the pages and the help window are built from

#ifndef PELLIXKIT_APP_MAKE_LABEL_H
#define PELLIXKIT_APP_MAKE_LABEL_H

#include <FL/Enumerations.H>

class Fl_Box;
class Fl_Button;

// Creates, in the current group, a box just large enough for `text` in
// `font` at `size`: centred on x when `centred` is 1, else starting at x.
// `text` must live as long as the box.
// @returns the new box
Fl_Box *make_label(int x, int y, int font, int size, int centred, const char *text);

// Creates, in the current group, an unlabelled box of `type`: a frame, a
// rule or a background.
// @returns the new box
Fl_Box *make_box(int x, int y, int w, int h, Fl_Boxtype type);

// make_box in the window colour (white in the usual theme, the system's
// window colour on Windows), its label in the window text colour: the
// background of headers and text (app/system_colors.h).
// @returns the new box
Fl_Box *make_window_box(int x, int y, int w, int h, Fl_Boxtype type);

// make_label in the window text colour, for a text on a make_window_box.
// @returns the new box
Fl_Box *make_window_label(int x, int y, int font, int size, int centred, const char *text);

// Labels `button` with `label`, a literal whose "&" marks the letter drawn
// underlined and pressed with Alt, as Windows' mnemonics are; the text
// drawn, and read to screen readers, is the label without the "&".
void set_mnemonic_label(Fl_Button *button, const char *label);

#endif
