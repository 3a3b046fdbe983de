// folder_search.h -- propose an Arduino folder at start-up

#ifndef PELLIXKIT_ARDUINO_FOLDER_SEARCH_H
#define PELLIXKIT_ARDUINO_FOLDER_SEARCH_H

// @returns a folder text that fits 260 bytes, never empty: a recognised
// Arduino folder, else the first one refused for a newer Pellixkit, else a
// place to start browsing
const char *propose_arduino_folder(void);

// Appends candidate subfolders ("arduino/", "arduino-<release>/") to the
// base in `buffer` (260 bytes) and tests each.
// @returns `buffer` holding the first recognised candidate, or null
char *find_arduino_in(char *buffer);

// Turns backslashes into "/" and appends "/" when missing, in place
// (`buffer` is 260 bytes).
void normalize_dir(char *buffer);

#endif
