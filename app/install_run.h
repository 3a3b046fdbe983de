// install_run.h -- the install run: payload entries in short slices of time, with progress

#ifndef PELLIXKIT_APP_INSTALL_RUN_H
#define PELLIXKIT_APP_INSTALL_RUN_H

class Fl_Widget;

// "Install": takes the Arduino folder's install lock, deactivates the copy
// page's buttons and starts the run; while another installation holds the
// folder, shows why in place of the file name and leaves the buttons usable.
void on_install(Fl_Widget *, void *);

// Shows, where the file names go during the run, the room an install into
// arduino_dir needs on its disk and the room free there (nothing when the
// folder cannot be held or its disk does not tell).
void show_install_space(void);

// Idle callback while the run lasts: installs entries from install_index on
// for a short slice of time and shows the last one and the progress; once
// the run ends, arms the finish or, after a failure, install_failed. A run
// refused before its first write for too little room or a file another
// program holds shows why as on_install's refusals do and
// leaves the buttons usable, so the user can mend it and click Install
// again. Between
// two slices the window handles its events and redraws, and no timer is
// waited for: on Windows a timer waits at least 10 ms, which would leave
// the run idle half of its time.
void install_step(void *);

// The length of install_step's slice, in seconds (0.01). At 0 every slice
// handles one entry, or one jar rewrite, so each step of the bar is drawn.
extern double install_slice_seconds;

// Timer after the last entry: releases the folder and moves on to the finished page.
void install_finish(void *);

// Timer after a failed entry: releases the folder, shows "ERROR !!!" and, in
// the file name's place, the failure text in a view that scrolls; leaves
// only "Cancel" usable.
void install_failed(void *);

#endif
