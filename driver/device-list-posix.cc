// device-list-posix.cc -- POSIX stand-in for the device manager and the driver-update service
//
// The simulated system's devices.txt lists every device Windows knows, one
// per line, five fields separated by tabs:
//   instance  present|absent  flags  hardware IDs  compatible IDs
// flags is the configuration flags word (0x20 for hexadecimal); the ID
// fields hold IDs separated by ";" and may be empty. Lines starting with "#"
// and empty lines are ignored; malformed lines are reported on stderr and
// skipped. The file is rewritten whenever configuration flags change.

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include "driver/setup_api.h"
#include "driver/simulated_windows.h"

struct Device {
  char *instance; // device instance ID
  int present;    // plugged in now
  DWORD flags;    // configuration flags
  char *hardware; // hardware IDs, double-NUL list, null when none
  DWORD hardware_size;
  char *compatible; // compatible IDs, double-NUL list, null when none
  DWORD compatible_size;
};

struct DeviceSet {
  Device *devices;
  int count;
  int capacity;
  char path[1024];       // the devices.txt the set was read from
  DeviceSet *older_open; // the set opened before this one, still open
};

// Open sets, newest first: a device instance is looked up in the newest,
// since CM_Get_DevNode_Status is not told the set.
static DeviceSet *open_sets;

// Makes a double-NUL list of the ";"-separated IDs in `field`.
// @returns 0 if done (null for no IDs), -1 if memory ran out
static int make_id_list(const char *field, char **list, DWORD *size) {
  size_t length = strlen(field);
  *list = NULL;
  *size = 0;
  if (strspn(field, ";") == length)
    return 0;
  char *out = (char *)malloc(length + 2);
  if (!out)
    return -1;
  char *at = out;
  for (const char *id = field; *id;) {
    size_t id_length = strcspn(id, ";");
    memcpy(at, id, id_length);
    at += id_length;
    if (id_length > 0)
      *at++ = 0;
    id += id_length + (id[id_length] == ';');
  }
  *at++ = 0;
  *list = out;
  *size = (DWORD)(at - out);
  return 0;
}

static void free_device(Device *device) {
  free(device->instance);
  free(device->hardware);
  free(device->compatible);
}

static void free_set(DeviceSet *set) {
  for (int i = 0; i < set->count; i++)
    free_device(&set->devices[i]);
  free(set->devices);
  free(set);
}

// Splits `line` in place into exactly `count` tab-separated fields.
// @returns 0 if it has that many, else -1
static int split_fields(char *line, char **fields, int count) {
  for (int i = 0; i < count; i++) {
    fields[i] = line;
    line = strchr(line, '\t');
    if (line)
      *line++ = 0;
    if (!line && i < count - 1)
      return -1;
  }
  return line ? -1 : 0;
}

// Reads one device line into `device`.
// @returns 0 if done, 1 if the line is malformed, -1 if memory ran out
static int parse_device(char *line, Device *device) {
  char *fields[5];
  char *end = NULL;
  if (split_fields(line, fields, 5) != 0 || !*fields[0])
    return 1;
  int present = strcmp(fields[1], "present") == 0;
  if (!present && strcmp(fields[1], "absent") != 0)
    return 1;
  errno = 0;
  unsigned long flags = strtoul(fields[2], &end, 0);
  if (errno || end == fields[2] || *end || flags > 0xFFFFFFFFul)
    return 1;
  *device = Device{strdup(fields[0]), present, (DWORD)flags, NULL, 0, NULL, 0};
  if (!device->instance ||
      make_id_list(fields[3], &device->hardware, &device->hardware_size) != 0 ||
      make_id_list(fields[4], &device->compatible, &device->compatible_size) != 0) {
    free_device(device);
    return -1;
  }
  return 0;
}

// Adds the device of line `number` (malformed lines are reported and skipped).
// @returns 0 if done, -1 if memory ran out
static int add_device(DeviceSet *set, char *line, int number) {
  if (set->count == set->capacity) {
    int capacity = set->capacity ? set->capacity * 2 : 16;
    Device *grown = (Device *)realloc(set->devices, capacity * sizeof(Device));
    if (!grown)
      return -1;
    set->devices = grown;
    set->capacity = capacity;
  }
  int parsed = parse_device(line, &set->devices[set->count]);
  if (parsed == 1)
    fprintf(stderr, "simulated Windows: %s:%d: malformed device line skipped\n", set->path, number);
  if (parsed == 0)
    set->count++;
  return parsed < 0 ? -1 : 0;
}

// Reads the simulated system's devices; a missing list is a system without
// devices.
// @returns the set (allocated), or null with the error code recorded
static DeviceSet *read_devices(void) {
  DeviceSet *set = (DeviceSet *)calloc(1, sizeof(DeviceSet));
  if (!set) {
    simulated_fail(ERROR_NOT_ENOUGH_MEMORY);
    return NULL;
  }
  if (simulated_path(set->path, sizeof set->path, "devices.txt") != 0) {
    free(set);
    return NULL;
  }
  FILE *file = fopen(set->path, "r");
  if (!file && errno == ENOENT)
    return set;
  if (!file) {
    simulated_fail(simulated_error_from_errno(errno));
    free(set);
    return NULL;
  }
  char *line = NULL;
  size_t room = 0;
  ssize_t length;
  int failed = 0;
  for (int number = 1; !failed && (length = getline(&line, &room, file)) >= 0; number++) {
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
      line[--length] = 0;
    if (length > 0 && line[0] != '#')
      failed = add_device(set, line, number);
  }
  free(line);
  fclose(file);
  if (failed) {
    free_set(set);
    simulated_fail(ERROR_NOT_ENOUGH_MEMORY);
    return NULL;
  }
  return set;
}

static void write_id_field(FILE *file, const char *list) {
  for (const char *id = list; id && *id; id += strlen(id) + 1)
    fprintf(file, "%s%s", id == list ? "" : ";", id);
}

// Rewrites the set's devices.txt through a new file renamed over it, so a
// failed write leaves the old list whole.
// @returns 0 if written, else the errno value
static int write_devices(const DeviceSet *set) {
  char temporary[sizeof set->path + 8];
  snprintf(temporary, sizeof temporary, "%s.new", set->path);
  FILE *file = fopen(temporary, "w");
  if (!file)
    return errno;
  fprintf(file, "# instance\tpresent|absent\tflags\thardware IDs\tcompatible IDs\n");
  for (int i = 0; i < set->count; i++) {
    const Device *device = &set->devices[i];
    fprintf(file, "%s\t%s\t0x%08X\t", device->instance, device->present ? "present" : "absent",
            (unsigned)device->flags);
    write_id_field(file, device->hardware);
    fputc('\t', file);
    write_id_field(file, device->compatible);
    fputc('\n', file);
  }
  int err = ferror(file) ? EIO : 0;
  if (fclose(file) != 0 && !err)
    err = errno;
  if (!err && rename(temporary, set->path) != 0)
    err = errno;
  if (err)
    unlink(temporary);
  return err;
}

// @returns 1 if the double-NUL `list` holds `id` (case ignored), else 0
static int list_holds(const char *list, const char *id) {
  for (const char *entry = list; entry && *entry; entry += strlen(entry) + 1)
    if (strcasecmp(entry, id) == 0)
      return 1;
  return 0;
}

HDEVINFO SetupDiGetClassDevsA(const GUID *, const char *, HWND, DWORD Flags) {
  if (!(Flags & DIGCF_ALLCLASSES)) {
    simulated_fail(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  DeviceSet *set = read_devices();
  if (!set)
    return INVALID_HANDLE_VALUE;
  set->older_open = open_sets;
  open_sets = set;
  return (HDEVINFO)set;
}

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO DeviceInfoSet) {
  for (DeviceSet **link = &open_sets; *link; link = &(*link)->older_open) {
    if (*link != (DeviceSet *)DeviceInfoSet)
      continue;
    DeviceSet *set = *link;
    *link = set->older_open;
    free_set(set);
    return 1;
  }
  return simulated_fail(ERROR_INVALID_HANDLE);
}

// @returns the open set behind `handle`, or null
static DeviceSet *set_of(HDEVINFO handle) {
  for (DeviceSet *set = open_sets; set; set = set->older_open)
    if (set == (DeviceSet *)handle)
      return set;
  return NULL;
}

// @returns the device `data` names in the set, or null with the code recorded
static Device *device_of(HDEVINFO handle, const SP_DEVINFO_DATA *data) {
  DeviceSet *set = set_of(handle);
  if (!set || !data || data->cbSize != sizeof(SP_DEVINFO_DATA) || data->DevInst == 0 ||
      data->DevInst > (DEVINST)set->count) {
    simulated_fail(ERROR_INVALID_PARAMETER);
    return NULL;
  }
  return &set->devices[data->DevInst - 1];
}

BOOL SetupDiEnumDeviceInfo(HDEVINFO DeviceInfoSet, DWORD MemberIndex,
                           SP_DEVINFO_DATA *DeviceInfoData) {
  DeviceSet *set = set_of(DeviceInfoSet);
  if (!set || !DeviceInfoData || DeviceInfoData->cbSize != sizeof(SP_DEVINFO_DATA))
    return simulated_fail(ERROR_INVALID_PARAMETER);
  if (MemberIndex >= (DWORD)set->count)
    return simulated_fail(ERROR_NO_MORE_ITEMS);
  DeviceInfoData->DevInst = MemberIndex + 1;
  return 1;
}

BOOL SetupDiGetDeviceRegistryPropertyA(HDEVINFO DeviceInfoSet, SP_DEVINFO_DATA *DeviceInfoData,
                                       DWORD Property, DWORD *PropertyRegDataType,
                                       BYTE *PropertyBuffer, DWORD PropertyBufferSize,
                                       DWORD *RequiredSize) {
  Device *device = device_of(DeviceInfoSet, DeviceInfoData);
  if (!device)
    return 0;
  const void *value = &device->flags;
  DWORD size = sizeof device->flags;
  DWORD type = REG_DWORD;
  if (Property == SPDRP_HARDWAREID || Property == SPDRP_COMPATIBLEIDS) {
    int hardware = Property == SPDRP_HARDWAREID;
    value = hardware ? device->hardware : device->compatible;
    size = hardware ? device->hardware_size : device->compatible_size;
    type = REG_MULTI_SZ;
  } else if (Property != SPDRP_CONFIGFLAGS) {
    return simulated_fail(ERROR_INVALID_DATA);
  }
  if (!value)
    return simulated_fail(ERROR_INVALID_DATA);
  if (RequiredSize)
    *RequiredSize = size;
  if (!PropertyBuffer || PropertyBufferSize < size)
    return simulated_fail(ERROR_INSUFFICIENT_BUFFER);
  if (PropertyRegDataType)
    *PropertyRegDataType = type;
  memcpy(PropertyBuffer, value, size);
  return 1;
}

BOOL SetupDiSetDeviceRegistryPropertyA(HDEVINFO DeviceInfoSet, SP_DEVINFO_DATA *DeviceInfoData,
                                       DWORD Property, const BYTE *PropertyBuffer,
                                       DWORD PropertyBufferSize) {
  Device *device = device_of(DeviceInfoSet, DeviceInfoData);
  if (!device)
    return 0;
  if (Property != SPDRP_CONFIGFLAGS || !PropertyBuffer ||
      PropertyBufferSize != sizeof device->flags)
    return simulated_fail(ERROR_INVALID_PARAMETER);
  DWORD old_flags = device->flags;
  memcpy(&device->flags, PropertyBuffer, sizeof device->flags);
  int err = write_devices(set_of(DeviceInfoSet));
  if (err == 0)
    return 1;
  device->flags = old_flags;
  return simulated_fail(simulated_error_from_errno(err));
}

CONFIGRET CM_Get_DevNode_Status(ULONG *pulStatus, ULONG *pulProblemNumber, DEVINST dnDevInst,
                                ULONG) {
  const ULONG CR_INVALID_DEVNODE = 0x05;
  const ULONG CR_INVALID_POINTER = 0x03;
  const ULONG DN_STARTED = 0x00000008;
  if (!pulStatus || !pulProblemNumber)
    return CR_INVALID_POINTER;
  if (!open_sets || dnDevInst == 0 || dnDevInst > (DEVINST)open_sets->count)
    return CR_INVALID_DEVNODE;
  if (!open_sets->devices[dnDevInst - 1].present)
    return CR_NO_SUCH_DEVNODE;
  *pulStatus = DN_STARTED;
  *pulProblemNumber = 0;
  return CR_SUCCESS;
}

BOOL UpdateDriverForPlugAndPlayDevicesA(HWND, const char *HardwareId, const char *FullInfPath,
                                        DWORD, BOOL *bRebootRequired) {
  if (!HardwareId || !FullInfPath)
    return simulated_fail(ERROR_INVALID_PARAMETER);
  if (bRebootRequired)
    *bRebootRequired = 0;
  DWORD refused = simulated_refusal("refuse_update");
  if (refused)
    return simulated_fail(refused);
  DeviceSet *set = read_devices();
  if (!set)
    return 0;
  int updated = 0;
  for (int i = 0; i < set->count && !updated; i++) {
    const Device *device = &set->devices[i];
    updated = device->present && (list_holds(device->hardware, HardwareId) ||
                                  list_holds(device->compatible, HardwareId));
  }
  free_set(set);
  if (!updated)
    return simulated_fail(ERROR_NO_SUCH_DEVINST);
  if (access(FullInfPath, R_OK) != 0)
    return simulated_fail(simulated_error_from_errno(errno));
  return 1;
}
