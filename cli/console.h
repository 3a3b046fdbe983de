// console.h -- the console shows the program's text in the encoding its paths come in

#ifndef PELLIXKIT_CLI_CONSOLE_H
#define PELLIXKIT_CLI_CONSOLE_H

// Sets the console, if any, to read what the program writes in the
// encoding of its command line and of the system's paths, so a folder
// name it prints shows as the user typed it.
void console_start(void);

#endif
