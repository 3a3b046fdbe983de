// inf_text.cc -- reading an INF's version text, and the string tests of the driver code

#include "driver/inf_text.h"

#include <ctype.h>
#include <string.h>
#include <strings.h>

#include "driver/setup_api.h"

// Gathers an INF's version values in one forward walk over its lines, and offers two case-blind
// string tests that keep no state.
int read_inf_version(const char *inf, char *text) {
  text[0] = 0;
  HINF handle = SetupOpenInfFileA(inf, NULL, INF_STYLE_WIN4, NULL);
  if (handle == INVALID_HANDLE_VALUE)
    return 0;
  int length = 0;
  INFCONTEXT line;
  BOOL found = SetupFindFirstLineA(handle, "Version", NULL, &line);
  for (; found; found = SetupFindNextLine(&line, &line)) {
    // `length` leaves out the NUL, so the next value overwrites it: "a" then "bc" gives "abc",
    // length 3.
    if (SetupGetLineTextA(&line, NULL, NULL, NULL, text + length, INF_VERSION_SIZE - length, NULL))
      length += (int)strlen(text + length);
  }
  // Cuts off anything a failed last read may have left behind the kept text.
  text[length] = 0;
  SetupCloseInfFile(handle);
  return length;
}

int multi_sz_contains(const char *list, const char *text) {
  for (const char *entry = list; *entry; entry += strlen(entry) + 1)
    if (strcasecmp(entry, text) == 0)
      return 1;
  return 0;
}

const char *find_nocase(const char *text, const char *pattern) {
  for (const char *start = text; *start; start++) {
    size_t i = 0;
    // The NUL ending `text` never equals a nonzero pattern character, so the scan stops there.
    while (pattern[i] && toupper((unsigned char)start[i]) == toupper((unsigned char)pattern[i]))
      i++;
    if (!pattern[i])
      return start;
  }
  return NULL;
}
