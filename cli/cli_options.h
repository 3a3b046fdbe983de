// cli_options.h -- the command line of pellixkit-install

#ifndef PELLIXKIT_CLI_CLI_OPTIONS_H
#define PELLIXKIT_CLI_CLI_OPTIONS_H

#include <stdio.h>

// Whether the run installs the USB serial driver.
enum DriverChoice {
  DRIVER_WHEN_ADMIN, // when it is missing and the user is an administrator (the default)
  DRIVER_INSTALL,    // --driver
  DRIVER_SKIP,       // --no-driver
};

// What the program does instead of installing.
enum CliAction {
  ACTION_INSTALL,        // install (the default)
  ACTION_VERIFY,         // --verify
  ACTION_HELP,           // --help
  ACTION_VERSION,        // --version
  ACTION_LIST_LIBRARIES, // --list-libraries
};

struct CliOptions {
  CliAction action;      // what to do
  const char *dir;       // --dir, or null to search for the folder
  const char *libraries; // --libraries: "all", "none" or names joined by ","
  DriverChoice driver;   // --driver, --no-driver or neither
  const char *log;       // --log, or null for no log
};

// Reads the options in argv[1..argc-1] into `options`; a later option
// overrides an earlier one of the same kind.
// @returns 0 if they are understood, -1 if not (reason in last_error)
int parse_cli_options(int argc, char **argv, CliOptions *options);

// Writes the --help text, exit statuses included, to `out`.
void print_usage(FILE *out);

#endif
