// install_log.h -- the --log file: one event a line, a key and tab-separated fields
//
// Keys: command, folder, detect, release, libraries, write, replace, add,
// delete, space, times, stopped, error, verify, driver, result (docs/command-line.md
// lists their fields).

#ifndef PELLIXKIT_CLI_INSTALL_LOG_H
#define PELLIXKIT_CLI_INSTALL_LOG_H

#include "install/install_events.h"

// Opens `path` for the log, replacing what it held (create_log_file).
// @returns 0 if open, -1 if not (reason in last_error)
int open_install_log(const char *path);

// Writes one line: `key`, a tab, then the printf-style fields. Does
// nothing while no log is open.
void log_event(const char *key, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Writes one line `key`, a tab and the line for each line of `text`.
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
