// system-colors-posix.cc -- the toolkit's own colours: window text as the foreground

#include "app/system_colors.h"

#include <FL/Fl.H>

void take_system_colors(void) {
  Fl::set_color(WINDOW_TEXT_COLOR, Fl::get_color(FL_FOREGROUND_COLOR));
}
