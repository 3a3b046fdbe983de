// platform_start.h -- what the platform needs before the first window is made

#ifndef PELLIXKIT_APP_PLATFORM_START_H
#define PELLIXKIT_APP_PLATFORM_START_H

// Connects the toolkit to the display and sets up the process, saying on
// standard error why the window cannot be shown when it cannot.
// @param program the name the process was started by, for the message
// @returns 0 if the window can be shown, -1 if not
int platform_start(const char *program);

// @returns 1 if standard output reaches someone (a terminal, a pipe, a
// file), 0 where it is lost: a Windows program started without a console
// or redirection
int standard_output_open(void);

#endif
