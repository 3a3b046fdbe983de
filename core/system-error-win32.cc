// system-error-win32.cc -- the reason of a failed call, from Windows' last error, in its words

#include "core/system_error.h"

#include <stdio.h>
#include <string.h>

#include <windows.h>

static DWORD kept; // the error code kept, 0 when none

void keep_system_error(void) {
  kept = GetLastError();
}

const char *take_system_error(void) {
  static char sentence[320];
  sentence[0] = '\0';
  char text[300];
  DWORD length = kept == 0
                     ? 0
                     : FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      NULL, kept, 0, text, sizeof text, NULL);
  // The system ends its texts with a line break, mostly after a full stop.
  while (length > 0 &&
         (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == ' '))
    text[--length] = '\0';
  if (length > 0)
    snprintf(sentence, sizeof sentence, " %s%s", text, text[length - 1] == '.' ? "" : ".");
  kept = 0;
  return sentence;
}
