// library_select.h -- the optional libraries of the payload and whether each is chosen
//
// The choice lives where the program keeps it: the wizard's check browser,
// or the list that the command line made. Both answer through LibraryChoice,
// so the routing asks the same question in either program.

#ifndef PELLIXKIT_LIBRARIES_LIBRARY_SELECT_H
#define PELLIXKIT_LIBRARIES_LIBRARY_SELECT_H

// One program's list of optional libraries with their ticks. Lines are
// numbered from 1 and never removed.
struct LibraryChoice {
  int (*count)(void);            // the number of lines
  const char *(*name)(int line); // the library on `line`, a text that lives as long as the list
  int (*chosen)(int line);       // 1 if the library on `line` is to be installed, else 0
};

// Walks the payload and calls `add` once for each optional library not yet
// listed by state.library_choice, in the order of its first entry; `add`
// must list it there before it returns.
void list_optional_libraries(void (*add)(const char *name));

// @returns the line number (from 1) of library `name` in
// state.library_choice, or 0 if not listed (or no choice is set)
int library_index(const char *name);

// @returns 1 if library `name` is listed and chosen, else 0
int library_selected(const char *name);

#endif
