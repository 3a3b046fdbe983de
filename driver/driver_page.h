// driver_page.h -- the driver page: detect, offer, install, skip and update the USB serial driver

#ifndef PELLIXKIT_DRIVER_DRIVER_PAGE_H
#define PELLIXKIT_DRIVER_DRIVER_PAGE_H

class Fl_Widget;

// Timer callback run 0.02 seconds after the driver page is entered: detects
// the driver on the first entry, then sets the page's text and buttons.
void check_driver_page(void *);

// "Next" while the page offers the installation.
void on_install_driver(Fl_Widget *, void *);

// "Skip Driver Install".
void on_skip_driver(Fl_Widget *, void *);

// "Update Driver".
void on_update_driver(Fl_Widget *, void *);

#endif
