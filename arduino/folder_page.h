// folder_page.h -- the folder chooser page: browse folders, test each selection

#ifndef PELLIXKIT_ARDUINO_FOLDER_PAGE_H
#define PELLIXKIT_ARDUINO_FOLDER_PAGE_H

#include <stddef.h>

class Fl_Widget;

// Folder browser: a click selects a subfolder (or "../") and tests it; a
// double-click also enters it.
void on_folder_browser(Fl_Widget *, void *);

// Path menu item: lists the chosen folder ("" for the drive list) and tests it.
void on_path_menu(Fl_Widget *, void *);

// Loads the subfolders of browse_dir into the folder browser and removes
// the hidden ones.
void list_browse_dir(void);

// Tests arduino_dir; "Next" is active exactly when it passed, and the
// reason line (folder_reason_box, when there is one) says what it is.
void test_selected_folder(void);

// test_selected_folder for the folder the search proposed at start-up: a
// failure then means that no Arduino folder was found where it looks.
void test_proposed_folder(void);

// @returns the text of the reason line for the latest test: the release
// found, a newer Pellixkit, nothing found, or no supported Arduino folder
const char *folder_reason(void);

// Removes hidden entries ("$..." and "..." names) from the folder browser,
// keeping "../" and ".arduino-..." folders.
void filter_browser(void);

// Refills the path menu with browse_dir, every folder above it and "[All Drives]".
void rebuild_path_menu(void);

// Shortens the folder text in `dir` to the folder above ("" above a root).
void parent_dir(char *dir);

// Appends as much of `src` to the text in `dst` (a buffer of `size` bytes)
// as fits with the terminator; nothing when either is null or it is full.
void bounded_append(char *dst, size_t size, const char *src);

#endif
