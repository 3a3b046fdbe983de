// progress.h -- the progress of an install or uninstall on standard error
//
// On a terminal one line that keeps changing: percent, entries and the
// current file. Elsewhere (a pipe, a file) a line at every 10%.

#ifndef PELLIXKIT_CLI_PROGRESS_H
#define PELLIXKIT_CLI_PROGRESS_H

// Told of each report as well: the wizard's progress window.
// @param handled entries done; -1 when the run ends
typedef void (*ProgressListener)(int handled, int total, const char *name);

// Sends every later report to `listener` too (null: none).
void progress_listen(ProgressListener listener);

// Starts reporting a run over `total` entries; the lines written where no
// terminal is say `what` it does ("Installing") and what it counts
// ("entries"), both kept until the run ends.
void progress_start(int total, const char *what, const char *counted);

// Reports that `handled` entries are done, the last being named `name`.
void progress_show(int handled, const char *name);

// Ends the updating line, so that what follows starts on a line of its own.
void progress_end(void);

#endif
