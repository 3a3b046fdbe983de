// install_log.h -- the --log file: one event a line, a key and tab-separated fields
//
// Keys: command, folder, detect, release, libraries, write, replace, add,
// delete, space, times, stopped, error, verify, driver, result (docs/command-line.md
// lists their fields). A field's tabs, line feeds, carriage returns and
// backslashes are written as \t, \n, \r and \\, so that no name can
// make a field or a line of its own.

#ifndef PELLIXKIT_CLI_INSTALL_LOG_H
#define PELLIXKIT_CLI_INSTALL_LOG_H

#include "install/install_events.h"

// Opens `path` for the log, replacing what it held (create_log_file).
// @returns 0 if open, -1 if not (reason in last_error)
int open_install_log(const char *path);

// Writes one line: `key`, a tab, then the printf-style fields, their tabs
// the format's own: any text of a name goes in through log_text. Does
// nothing while no log is open.
void log_event(const char *key, const char *format, ...) __attribute__((format(printf, 2, 3)));

// A text escaped for a field of the log.
struct log_field {
  char text[2 * 4096 + 1]; // the escaped text, cut at a whole escape when it would not fit
};

// @returns `text` escaped as a log field: "\\" for a backslash, "\t",
// "\n" and "\r" for a tab, line feed and carriage return
log_field log_text(const char *text);

// Writes one line `key`, a tab and the line for each line of `text`, each
// escaped as a field.
void log_event_lines(const char *key, const char *text);

// Closes the log.
// @returns 0 if every line reached the file, -1 if not (reason in last_error)
int close_install_log(void);

// Writes the space line: state.install_needed and state.install_available.
void log_install_room(void);

// Writes the times line: the seconds of each kind of work of the run
// (work_times.h), then the run's `total` seconds.
void log_work_times(double total);

// Logs every change an install makes (write, replace, add and delete
// lines) and the room its check found (the space line).
extern const InstallWatcher log_watcher;

#endif
