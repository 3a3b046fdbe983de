// progress.cc -- the install's progress on standard error

#include "cli/progress.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

enum {
  LINE_WIDTH = 79, // a terminal line of 80 columns, the cursor kept off the last
  STEP_PERCENT = 10,
};

static int total_entries;         // entries of the run
static const char *doing;         // what the run does, for the lines: "Installing"
static const char *units;         // what it counts: "entries"
static int on_terminal;           // standard error is a terminal: one updating line
static int shown_width;           // characters of the updating line now on screen
static int percent_shown;         // the last multiple of STEP_PERCENT written as a line
static ProgressListener listener; // told of each report too, or null

void progress_listen(ProgressListener to) {
  listener = to;
}

void progress_start(int total, const char *what, const char *counted) {
  total_entries = total;
  doing = what;
  units = counted;
  on_terminal = isatty(fileno(stderr));
  shown_width = 0;
  percent_shown = 0;
}

static int percent_of(int handled) {
  return total_entries > 0 ? (int)((long long)handled * 100 / total_entries) : 100;
}

// Rewrites the updating line; the file name is cut at its start to fit.
static void show_line(int handled, const char *name) {
  char line[LINE_WIDTH + 1];
  int len =
      snprintf(line, sizeof line, "%3d%%  %d/%d  ", percent_of(handled), handled, total_entries);
  int room = LINE_WIDTH - len;
  int name_len = (int)strlen(name);
  if (room > 0)
    len += snprintf(line + len, (size_t)room + 1, "%s",
                    name_len > room ? name + name_len - room : name);
  // Blanks over the rest of a longer earlier line.
  fprintf(stderr, "\r%s%*s", line, shown_width > len ? shown_width - len : 0, "");
  fflush(stderr);
  shown_width = len;
}

void progress_show(int handled, const char *name) {
  if (listener)
    listener(handled, total_entries, name);
  if (on_terminal) {
    show_line(handled, name);
    return;
  }
  int percent = percent_of(handled);
  while (percent_shown + STEP_PERCENT <= percent) {
    percent_shown += STEP_PERCENT;
    fprintf(stderr, "%s: %d%% (%d of %d %s)\n", doing, percent_shown,
            (int)(((long long)total_entries * percent_shown + 99) / 100), total_entries, units);
  }
}

void progress_end(void) {
  if (listener)
    listener(-1, total_entries, "");
  if (on_terminal && shown_width > 0)
    fputc('\n', stderr);
  shown_width = 0;
}
