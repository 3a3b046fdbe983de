// unattended.h -- the install from the command line, without pages, for both programs

#ifndef PELLIXKIT_CLI_UNATTENDED_H
#define PELLIXKIT_CLI_UNATTENDED_H

// Runs pellixkit-install's checks and install with the options in
// argv[1..argc-1] (cli/cli_options.h): messages on standard error, each
// starting with `program`, which "run PROGRAM again" advice names too.
// Needs no display. Call once per process.
// @returns the exit status (cli/exit_status.h)
int unattended_main(const char *program, int argc, char **argv);

#endif
