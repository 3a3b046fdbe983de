// cli_options.h -- the command line of pellixkit-install, and the installer switches of both
// programs

#ifndef PELLIXKIT_CLI_CLI_OPTIONS_H
#define PELLIXKIT_CLI_CLI_OPTIONS_H

#include <stdio.h>

#include <string>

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
  ACTION_UNINSTALL,      // --uninstall
  ACTION_HELP,           // --help, -h, /?
  ACTION_VERSION,        // --version
  ACTION_LIST_LIBRARIES, // --list-libraries
};

// What the wizard shows of an unattended install; pellixkit-install shows no window either way.
enum WindowChoice {
  WINDOW_PROGRESS, // a progress window (/SILENT, or no such switch)
  WINDOW_NONE,     // nothing (/S, /VERYSILENT)
};

struct CliOptions {
  CliAction action;      // what to do
  const char *dir;       // --dir, /DIR=, /D=, or null to search for the folder
  const char *libraries; // --libraries: "all", "none" or names joined by ","
  DriverChoice driver;   // --driver, --no-driver or neither
  const char *log;       // --log, /LOG=, or null for no log
  WindowChoice window;   // /SILENT, /S, /VERYSILENT
  int no_boxes;          // 1 with /SUPPRESSMSGBOXES: the wizard shows no message box
};

// Reads the options in argv[1..argc-1] into `options`; a later option
// overrides an earlier one of the same kind. The installer switches
// (/DIR=, /LOG=, /S, ...) are taken in any case; "/D=" takes the rest of
// the command line, spaces included, as installers of that spelling do.
// `options` points into argv and into a buffer kept until the next call.
// @returns 0 if they are understood, -1 if not (reason, with what to use
// instead, in last_error)
int parse_cli_options(int argc, char **argv, CliOptions *options);

// @returns 1 if `arg` is written as an option or installer switch of
// pellixkit-install ("--...", "/...", "-h", "-?"), known or not; 0 for
// anything else, such as the toolkit's window options
int looks_like_install_option(const char *arg);

// @returns the --help text of `program`, exit statuses included
std::string usage_text(const char *program);

// Writes usage_text(program) to `out`.
void print_usage(FILE *out, const char *program);

#endif
