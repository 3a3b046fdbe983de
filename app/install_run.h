// install_run.h -- the install run: payload entries in short timer slices, with progress

#ifndef PELLIXKIT_APP_INSTALL_RUN_H
#define PELLIXKIT_APP_INSTALL_RUN_H

class Fl_Widget;

// "Install": takes the Arduino folder's install lock, deactivates the copy
// page's buttons and starts the run; while another installation holds the
// folder, shows why in place of the file name and leaves the buttons usable.
void on_install(Fl_Widget *, void *);

// Timer: installs entries from install_index on for a short slice of time,
// shows the last one and the progress, then arms the next step, the finish
// or, after a failure, install_failed.
void install_step(void *);

// Timer after the last entry: releases the folder and moves on to the finished page.
void install_finish(void *);

// Timer after a failed entry: releases the folder, shows "ERROR !!!" and, in
// the file name's place, the failure text in a view that scrolls; leaves
// only "Cancel" usable.
void install_failed(void *);

#endif
