// version_marker.cc -- refuse folders holding a newer Pellixkit; advice after a failed install

#include "install/version_marker.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "core/detection_log.h"
#include "core/installer_state.h"
#include "driver/is_admin.h"
#include "install/folder_below.h"
#include "install/last_error.h"

enum {
  MARKER_LINE_SIZE = 1284, // the start of the marker, cut to its first line
  ADVICE_SIZE = 1024,      // the failure text: at most 1023 characters
};

// Versions closer than this count as equal, so that float rounding of the
// same text never refuses a folder.
static const double VERSION_TOLERANCE = 0.0001;

static const char *const downgrade_lines[] = {
    "     This installer can not be used to downgrade, because it\n",
    "     is not able to anticipate and delete files added by future\n",
    "     versions.  To downgrade, please extract a fresh copy of\n",
    "     Arduino, then run this installer on the fresh copy.\n",
};

// The first paragraph after the error, chosen by the user's rights.
static const char admin_advice[] =
    "The files or directories may have write permissions blocked or may be stored on a read-only "
    "disc or network drive.  Please try installing on a fresh copy of Arduino in your directory.\n";
static const char user_advice[] =
    "You may need to run this installer with administrator access to install all files.  Please "
    "right click on this program and select \"Run as Administrator\"\n";

static const char running_arduino_advice[] =
    "\nPlease make sure you do not have a copy of Arduino running, as this can block writing to "
    "certain files.\n";

static const char antivirus_advice[] =
    "\nAnti-virus software can sometimes falsely interfere with writing this type of file.  If "
    "you are running an anti-virus program, you may need to temporarily disable it.\n";

static char advice_text[ADVICE_SIZE];

// Reads the number at the start of `text` (leading white space skipped).
// "inf" and "nan" read as numbers to scanf but name no version, so a marker
// starting with a word such as "Info" must not count as a newer one.
// @returns 0 if a finite number was read into `value`, -1 if not
static int scan_version(const char *text, float *value) {
  if (sscanf(text, "%f", value) != 1)
    return -1;
  return isfinite(*value) ? 0 : -1;
}

int check_version_marker(const held_folder *folder) {
  float own;
  if (scan_version(PELLIXKIT_VERSION, &own) != 0)
    return 1;
  // A marker that is a link, or below a link, is no marker: the install
  // then stops at writing it.
  char line[MARKER_LINE_SIZE];
  int read = enter_folder(SLOT_READS, folder, "lib/", 0) == 0 &&
             read_file_below(SLOT_READS, "pellixkit.txt", line, sizeof line) == BELOW_FILE_OK;
  leave_folder(SLOT_READS);
  if (!read)
    return 1;
  line[strcspn(line, "\n")] = '\0'; // the first line only
  float found;
  if (scan_version(line, &found) != 0)
    return 1;
  if ((double)found <= (double)own + VERSION_TOLERANCE)
    return 1;
  log_printf("     Pellixkit %.2f is installed in this copy of Arduino !!!\n", found);
  for (const char *text : downgrade_lines)
    log_printf("%s", text);
  return 0;
}

// Appends `text` to advice_text in the room left, cutting it when full.
static void append_advice(const char *text) {
  size_t used = strlen(advice_text);
  snprintf(advice_text + used, sizeof advice_text - used, "%s", text);
}

const char *install_advice(void) {
  snprintf(advice_text, sizeof advice_text, "%s\n\n", get_last_error());
  append_advice(is_admin() ? admin_advice : user_advice);
  append_advice(running_arduino_advice);
  if (state.antivirus_hint)
    append_advice(antivirus_advice);
  return advice_text;
}
