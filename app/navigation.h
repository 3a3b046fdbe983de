// navigation.h -- the wizard's Back, Next, Cancel and Done buttons

#ifndef PELLIXKIT_APP_NAVIGATION_H
#define PELLIXKIT_APP_NAVIGATION_H

class Fl_Widget;

// Seconds between entering the driver page and running its logic, so the
// page with its waiting text is drawn first.
#define DRIVER_CHECK_DELAY 0.02

// Next page; leaving the welcome page schedules the driver page logic.
void on_next(Fl_Widget *, void *);

// Previous page; leaving the folder page schedules the driver page logic.
void on_back(Fl_Widget *, void *);

// Gives the keyboard focus to the shown page's default button or, while
// that is inactive, to its first control that takes the focus; called
// whenever the wizard shows another page, so the keyboard and screen
// readers start there.
void focus_page(void);

// Ends the process at once with status 0, hiding the help window first.
void on_cancel(Fl_Widget *, void *);

// The main window's close box and Esc: Cancel, except while the install run
// works, when they do nothing, as the copy page's inactive Cancel does.
void on_window_close(Fl_Widget *, void *);

#endif
