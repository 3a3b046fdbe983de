// uninstaller_options.h -- the uninstaller's switches, as Inno Setup's and NSIS's uninstallers take
// them

#ifndef PELLIXKIT_UNINSTALLER_UNINSTALLER_OPTIONS_H
#define PELLIXKIT_UNINSTALLER_UNINSTALLER_OPTIONS_H

// What the uninstaller shows.
enum UninstallerWindow {
  SHOW_ALL,      // the question, the progress and the outcome (no switch)
  SHOW_PROGRESS, // the progress alone, and a failure unless no_boxes (/SILENT)
  SHOW_NOTHING,  // nothing: the exit status tells (/VERYSILENT, /S)
};

struct UninstallerOptions {
  UninstallerWindow window; // what is shown
  int no_boxes;             // 1 with /SUPPRESSMSGBOXES: a failure is not shown in a box
  int help;                 // 1 with /? or /HELP: the switches are shown, nothing is done
  const char *original;     // /SECONDPHASE=: in the copy, the uninstaller it was copied from
  const char *first_phase;  // /FIRSTPHASE=: in the copy, what the first run handed it
};

// Reads argv[1..argc-1] into `options`, the switches in any case.
// @returns 0 if every one is understood, -1 if not (reason in last_error)
int parse_uninstaller_options(int argc, char **argv, UninstallerOptions *options);

// @returns the switches again, as the copy is given them (without
// /SECONDPHASE= and /FIRSTPHASE=), in a static buffer
const char *uninstaller_switches(const UninstallerOptions *options);

// @returns the text /? shows
const char *uninstaller_usage(void);

#endif
