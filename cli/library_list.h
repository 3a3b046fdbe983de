// library_list.h -- the optional libraries as the command line chooses them

#ifndef PELLIXKIT_CLI_LIBRARY_LIST_H
#define PELLIXKIT_CLI_LIBRARY_LIST_H

#include <stdio.h>

// Lists the payload's optional libraries, none chosen, and makes this list
// the library choice (state.library_choice).
void build_cli_library_list(void);

// Chooses libraries by `wanted`: "all", "none", or names joined by ",".
// @returns 0 if every name is listed, -1 if not (last_error names the
// unknown one)
int choose_libraries(const char *wanted);

// Writes each library's name and the first line of its description, one
// library a line, name and text separated by a tab.
void print_libraries(FILE *out);

#endif
