// uninstaller_options.cc -- the uninstaller's switches, as Inno Setup's and NSIS's uninstallers
// take them

#include "uninstaller/uninstaller_options.h"

#include <string.h>
#include <strings.h>

#include "install/apps_entry.h"
#include "install/last_error.h"

// A switch that says what is shown, and what it sets.
struct window_switch {
  const char *name;         // the switch, in any case
  UninstallerWindow window; // what it shows
};

// Names are compared whole, so "/S" never catches "/SILENT" and the order of rows is free.
static const window_switch window_switches[] = {
    {"/SILENT", SHOW_PROGRESS},
    {"/VERYSILENT", SHOW_NOTHING},
    {"/S", SHOW_NOTHING},
};

// @returns the value of `arg` when it is `name` followed by "=", else null
static const char *value_of(const char *arg, const char *name) {
  // The character at `length` is read only after the whole name matched, so it lies within `arg`.
  // For "/SECONDPHASE=C:/x" the name has 12 characters and the value starts at index 13; an empty
  // value gives "", not null.
  size_t length = strlen(name);
  return strncasecmp(arg, name, length) == 0 && arg[length] == '=' ? arg + length + 1 : NULL;
}

// The values kept in `options` point into argv, which must outlive them. On -1 the switches read
// before the unknown one stay set.
int parse_uninstaller_options(int argc, char **argv, UninstallerOptions *options) {
  *options = UninstallerOptions{SHOW_ALL, 0, 0, NULL, NULL};
  for (int i = 1; i < argc; i++) {
    const char *arg = argv[i];
    int known = 0;
    // A later window switch replaces an earlier one: "/VERYSILENT /SILENT" ends as SHOW_PROGRESS.
    for (const window_switch &each : window_switches)
      if (strcasecmp(arg, each.name) == 0) {
        options->window = each.window;
        known = 1;
      }
    if (known)
      continue;
    if (strcasecmp(arg, "/SUPPRESSMSGBOXES") == 0)
      options->no_boxes = 1;
    else if (strcasecmp(arg, "/?") == 0 || strcasecmp(arg, "/HELP") == 0)
      options->help = 1;
    else if (strcasecmp(arg, "/NORESTART") == 0)
      ; // nothing it does needs a restart
    else if (value_of(arg, "/SECONDPHASE"))
      options->original = value_of(arg, "/SECONDPHASE");
    else if (value_of(arg, "/FIRSTPHASE"))
      options->first_phase = value_of(arg, "/FIRSTPHASE");
    else {
      set_error("unknown switch \"%s\"", arg);
      return -1;
    }
  }
  return 0;
}

const char *uninstaller_switches(const UninstallerOptions *options) {
  // The next call overwrites this buffer. On Windows, run_copy converts the text into 64 wide
  // characters, so a longer text needs both sizes raised.
  static char text[64];
  // Indexed by UninstallerWindow, so the entries must follow the enum's order; "/S" and
  // "/VERYSILENT" both come out as QUIET_SWITCH.
  const char *window[] = {"", "/SILENT", QUIET_SWITCH};
  strcpy(text, window[options->window]);
  // With SHOW_ALL the text starts with a space, which only widens the gap between arguments on the
  // copy's command line.
  if (options->no_boxes)
    strcat(text, " /SUPPRESSMSGBOXES");
  return text;
}

const char *uninstaller_usage(void) {
  return "Removes Pellixkit 1.27 from the Arduino folder this program is in: the folder gets\n"
         "back what it held before the install; files changed since are kept.\n"
         "\n"
         "  (no switch)        ask first, show the progress and the outcome\n"
         "  /SILENT            show the progress only\n"
         "  /VERYSILENT, /S    show nothing; the exit status tells the outcome\n"
         "  /SUPPRESSMSGBOXES  with /SILENT: no message box on a failure\n"
         "  /?, /HELP          show this text\n"
         "\n"
         "Exit status: 0 removed; 1 bad usage or the removal was cancelled; other values as\n"
         "pellixkit-install --uninstall's.\n";
}
