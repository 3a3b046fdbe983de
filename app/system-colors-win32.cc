// system-colors-win32.cc -- the window, window text, highlight and grey text colours of Windows
//
// FLTK takes the button face and button text colours itself; the window
// areas, their text, the highlight and inactive text are taken here. FLTK
// draws an inactive label in a blend of its colour and the background,
// which a high-contrast colour set leaves unreadable: labels are drawn
// through a wrapper of FLTK's own drawing that puts Windows' grey text
// colour in that blend's place.

#include "app/system_colors.h"

#include <windows.h>

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>

// FLTK's drawing and measuring of FL_NORMAL_LABEL: exported by the library,
// though not declared in its headers.
void fl_normal_label(const Fl_Label *label, int x, int y, int w, int h, Fl_Align align);
void fl_normal_measure(const Fl_Label *label, int &w, int &h);

enum { GRAY_TEXT_COLOR = WINDOW_TEXT_COLOR + 1 };

static void take(Fl_Color index, int system_color) {
  COLORREF rgb = GetSysColor(system_color);
  Fl::set_color(index, GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// FL_NORMAL_LABEL with an inactive label in the grey text colour.
static void draw_label(const Fl_Label *label, int x, int y, int w, int h, Fl_Align align) {
  Fl_Label shown = *label;
  if (label->color == fl_inactive(FL_FOREGROUND_COLOR) ||
      label->color == fl_inactive(WINDOW_TEXT_COLOR))
    shown.color = GRAY_TEXT_COLOR;
  fl_normal_label(&shown, x, y, w, h, align);
}

void take_system_colors(void) {
  take(FL_BACKGROUND2_COLOR, COLOR_WINDOW);
  take(WINDOW_TEXT_COLOR, COLOR_WINDOWTEXT);
  take(FL_SELECTION_COLOR, COLOR_HIGHLIGHT);
  take(GRAY_TEXT_COLOR, COLOR_GRAYTEXT);
  Fl::set_labeltype(FL_NORMAL_LABEL, draw_label, fl_normal_measure);
}
