// help_window.h -- the window that names the supported releases and shows the detection log

#ifndef PELLIXKIT_APP_HELP_WINDOW_H
#define PELLIXKIT_APP_HELP_WINDOW_H

class Fl_Widget;

// "?": builds the help window on first use, then shows it or brings it to
// the front. It shows the detection log itself, so it follows every test.
void show_help(Fl_Widget *, void *);

// "Ok": hides the help window.
void hide_help(Fl_Widget *, void *);

#endif
