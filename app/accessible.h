// accessible.h -- the wizard's windows answer screen readers
//
// On Windows each window answers Microsoft Active Accessibility with the
// elements of accessible_tree.h and tells the screen readers of what
// changes; Linux has no such service here, and the calls do nothing.

#ifndef PELLIXKIT_APP_ACCESSIBLE_H
#define PELLIXKIT_APP_ACCESSIBLE_H

class Fl_Window;

// Makes the shown `window` answer screen readers from now on, and tells
// them as its focus, page, texts, states and values change. Call it after
// every show(): the toolkit makes a new native window each time a hidden
// window is shown again. A second call for the same native window does
// nothing.
void accessible_window(Fl_Window *window);

#endif
