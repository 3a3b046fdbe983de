// library_select.h -- the optional libraries page and the user's choice of libraries

#ifndef PELLIXKIT_LIBRARIES_LIBRARY_SELECT_H
#define PELLIXKIT_LIBRARIES_LIBRARY_SELECT_H

// Fills library_browser with one line per optional library, all ticked.
void build_library_list(void);

// Shows library line `index` (from 0): name, picture, description, and
// brings the All and None buttons up to date.
void show_library(int index);

// @returns the line number (from 1) of library `name`, or 0 if not listed
int library_index(const char *name);

// @returns 1 if library `name` is listed and ticked, else 0
int library_selected(const char *name);

void on_library_check(class Fl_Widget *, void *);
void on_all_libraries(class Fl_Widget *, void *);
void on_no_libraries(class Fl_Widget *, void *);

#endif
