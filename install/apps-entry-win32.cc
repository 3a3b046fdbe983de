// apps-entry-win32.cc -- the Apps & features entry in the registry's Uninstall key

#include "install/apps_entry.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "core/system_error.h"
#include "driver/is_admin.h"
#include "install/last_error.h"

// A root of the registry and the name messages give it.
struct registry_root {
  HKEY key;         // the open root
  const char *name; // "HKLM" or "HKCU"
};

// The roots an entry can be under, the administrator's first.
static const registry_root ROOTS[] = {{HKEY_LOCAL_MACHINE, "HKLM"}, {HKEY_CURRENT_USER, "HKCU"}};

// Characters of a key's path or a value's text, made wide.
enum { WIDE_SIZE = APPS_TEXT_SIZE + 128 };

// @returns `text` (UTF-8) as UTF-16 in `wide` (WIDE_SIZE characters), "" if it does not fit
static const wchar_t *widen(const char *text, wchar_t *wide) {
  if (!MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, WIDE_SIZE))
    wide[0] = 0;
  return wide;
}

int full_folder_path(const char *folder, char *full) {
  wchar_t wide[WIDE_SIZE];
  wchar_t whole[MAX_PATH + 1];
  DWORD length = GetFullPathNameW(widen(folder, wide), MAX_PATH + 1, whole, NULL);
  if (length == 0 || length > MAX_PATH ||
      !WideCharToMultiByte(CP_UTF8, 0, whole, -1, full, PATH_BUFFER_SIZE - 1, NULL, NULL)) {
    set_error("The full path of \"%s\" is unknown.", folder);
    return -1;
  }
  for (char *c = full; *c; c++)
    if (*c == '\\')
      *c = '/';
  size_t end = strlen(full);
  if (end == 0 || full[end - 1] != '/')
    memcpy(full + end, "/", 2);
  return 0;
}

int apps_entries_available(void) {
  return 1;
}

// Puts the path of the entry's key of `folder` below a root into `path`
// (WIDE_SIZE characters), and the folder's full path into `full`.
// @returns 0, or -1 if the folder's full path is unknown (reason in last_error)
static int entry_key_path(const char *folder, wchar_t *path, char *full) {
  char key[APPS_KEY_SIZE];
  if (apps_entry_key(folder, full, key) != 0)
    return -1;
  char text[256];
  snprintf(text, sizeof text, "%s%s", UNINSTALL_KEY, key);
  widen(text, path);
  return 0;
}

// Says that the entry under `root` could not be `done` for Windows' `code`.
// @returns -1
static int entry_failed(const registry_root &root, const wchar_t *path, const char *done,
                        LONG code) {
  char shown[WIDE_SIZE];
  if (!WideCharToMultiByte(CP_UTF8, 0, path, -1, shown, sizeof shown, NULL, NULL))
    shown[0] = 0;
  SetLastError((DWORD)code);
  keep_system_error();
  set_error("The entry in Apps & features could not be %s (%s\\%s): Windows error %u.%s", done,
            root.name, shown, (unsigned)code, take_system_error());
  return -1;
}

int write_apps_entry(const char *folder, uint64_t bytes) {
  const registry_root &root = ROOTS[is_admin() ? 0 : 1];
  wchar_t path[WIDE_SIZE];
  char full[PATH_BUFFER_SIZE];
  if (entry_key_path(folder, path, full) != 0)
    return -1;
  HKEY key;
  LONG code = RegCreateKeyExW(root.key, path, 0, NULL, 0, KEY_SET_VALUE, NULL, &key, NULL);
  if (code != ERROR_SUCCESS)
    return entry_failed(root, path, "written", code);
  apps_value values[APPS_VALUE_COUNT];
  apps_entry_values(full, bytes, values);
  for (int i = 0; i < APPS_VALUE_COUNT && code == ERROR_SUCCESS; i++) {
    wchar_t name[WIDE_SIZE];
    widen(values[i].name, name);
    if (values[i].number) {
      DWORD number = (DWORD)strtoul(values[i].text, NULL, 10);
      code = RegSetValueExW(key, name, 0, REG_DWORD, (const BYTE *)&number, sizeof number);
      continue;
    }
    wchar_t text[WIDE_SIZE];
    widen(values[i].text, text);
    code = RegSetValueExW(key, name, 0, REG_SZ, (const BYTE *)text,
                          (DWORD)((wcslen(text) + 1) * sizeof(wchar_t)));
  }
  RegCloseKey(key);
  return code == ERROR_SUCCESS ? 0 : entry_failed(root, path, "written", code);
}

int delete_apps_entry(const char *folder) {
  wchar_t path[WIDE_SIZE];
  char full[PATH_BUFFER_SIZE];
  if (entry_key_path(folder, path, full) != 0)
    return -1;
  int result = 0;
  for (const registry_root &root : ROOTS) {
    LONG code = RegDeleteKeyW(root.key, path);
    if (code != ERROR_SUCCESS && code != ERROR_FILE_NOT_FOUND)
      result = entry_failed(root, path, "deleted", code);
  }
  return result;
}
