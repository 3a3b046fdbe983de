// startup.h -- build the installer's window and pages

#ifndef PELLIXKIT_APP_STARTUP_H
#define PELLIXKIT_APP_STARTUP_H

// Opens the payload (payload_open; the program checks it meanwhile),
// counts the uninstaller's room (count_removal_room),
// creates the detection log, then the main window
// with its wizard and six pages (proposing and testing an Arduino folder on
// the way). The window is built but not shown. Needs an open display.
void build_main_window(void);

#endif
