// installed_driver.cc -- whether the USB serial driver is already on the system

#include "driver/installed_driver.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "core/installer_state.h"
#include "driver/inf_text.h"
#include "driver/setup_api.h"

// Size of the buffer for one line of usbser.inf.
#define INF_LINE_SIZE 512

int inbox_serial_driver_present(void) {
  char text[INF_LINE_SIZE];
  HINF inf = SetupOpenInfFileA("usbser.inf", NULL, INF_STYLE_WIN4, NULL);
  if (inf == INVALID_HANDLE_VALUE)
    return 0;
  int service = SetupGetLineTextA(NULL, inf, "UsbSerial_Service_Install", "ServiceBinary", text,
                                  sizeof text, NULL) &&
                find_nocase(text, "usbser.sys");
  // Only the section's second line is looked at.
  INFCONTEXT line;
  int property_page =
      SetupFindFirstLineA(inf, "UsbSerial_AddReg", NULL, &line) &&
      SetupFindNextLine(&line, &line) &&
      SetupGetLineTextA(&line, NULL, NULL, NULL, text, sizeof text, NULL) &&
      strcasecmp(text, "HKR,,EnumPropPages32,,MsPorts.dll,SerialPortPropPageProvider") == 0;
  SetupCloseInfFile(inf);
  return service && property_page;
}

// @returns the double-NUL list of the system INF folder's INF names
// (allocated), or null
static char *system_inf_names(void) {
  DWORD size = 0;
  if (!SetupGetInfFileListA(NULL, INF_STYLE_WIN4, NULL, 0, &size) || size == 0)
    return NULL;
  // Two spare NULs end the walk even if the list changed between the calls.
  char *names = (char *)calloc(size + 2, 1);
  if (names && !SetupGetInfFileListA(NULL, INF_STYLE_WIN4, names, size, NULL)) {
    free(names);
    return NULL;
  }
  return names;
}

char *find_installed_inf(const char *inf_path) {
  char wanted[INF_VERSION_SIZE];
  char candidate[INF_VERSION_SIZE];
  int length = read_inf_version(inf_path, wanted);
  if (length == 0)
    return NULL;
  char *names = system_inf_names();
  if (!names)
    return NULL;
  char *found = NULL;
  for (const char *name = names; *name && !found; name += strlen(name) + 1) {
    if (!find_nocase(name, "oem"))
      continue;
    if (read_inf_version(name, candidate) == length && memcmp(candidate, wanted, length) == 0)
      found = strdup(name);
  }
  free(names);
  return found;
}

int count_missing_infs(void) {
  int missing = 0;
  for (int i = 0; i < state.driver_inf_count; i++) {
    free(state.driver_inf_installed[i]);
    state.driver_inf_installed[i] = find_installed_inf(state.driver_inf_paths[i]);
    if (!state.driver_inf_installed[i])
      missing++;
  }
  return missing;
}
