// driver_page.h -- behaviour of the USB serial driver wizard page

#ifndef PELLIXKIT_DRIVER_DRIVER_PAGE_H
#define PELLIXKIT_DRIVER_DRIVER_PAGE_H

class Fl_Widget;

// Timer callback run each time the driver page is entered. The first run
// detects whether the driver is on the system (blocking until done); every
// run then sets the status text and the buttons from what is known.
void check_driver_page(void *);

// "Next" while the installation is offered: installs the package INFs and
// moves to the next page, or shows the failure and stays.
void on_install_driver(Fl_Widget *, void *);

// "Skip Driver Install": moves on without the driver.
void on_skip_driver(Fl_Widget *, void *);

// "Update Driver": points the devices at the installed driver again and
// shows how many updates were made.
void on_update_driver(Fl_Widget *, void *);

#endif
