// accessible.h -- the wizard's windows answer screen readers
//
// On Windows each window answers Microsoft Active Accessibility with the
// elements of accessible_tree.h and tells the screen readers of what
// changes. Linux has no such service here: there the main window's
// elements are written to the file PELLIXKIT_ACCESSIBLE_TREE names, when
// it is set, for the tests (accessible-posix.cc).

#ifndef PELLIXKIT_APP_ACCESSIBLE_H
#define PELLIXKIT_APP_ACCESSIBLE_H

class Fl_Window;

// Makes the shown `window` answer screen readers from now on, and tells
// them as its focus, page, texts, states and values change. Call it after
// every show(): the toolkit makes a new native window each time a hidden
// window is shown again. A second call for the same native window does
// nothing. On Linux, from the first call for the main window on, its
// elements are written to that file as they change.
void accessible_window(Fl_Window *window);

#endif
