// library_page.h -- the wizard's libraries page: its list, details and All and None toggles

#ifndef PELLIXKIT_LIBRARIES_LIBRARY_PAGE_H
#define PELLIXKIT_LIBRARIES_LIBRARY_PAGE_H

#include "libraries/library_select.h"

class Fl_Widget;

// The choice as library_browser keeps it: its lines and their ticks. The
// browser is the only record of the user's choice in the wizard.
extern const LibraryChoice browser_library_choice;

// Makes library_browser the library choice and fills it with one line per
// optional library, all ticked; "All" on, "None" off.
void build_library_list(void);

// Shows library line `index` (from 0): name, picture, description, and
// brings the All and None buttons up to date.
void show_library(int index);

void on_library_check(Fl_Widget *, void *);
void on_all_libraries(Fl_Widget *, void *);
void on_no_libraries(Fl_Widget *, void *);

#endif
